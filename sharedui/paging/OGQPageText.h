#pragma once

#include <string>

namespace ui {
class Label;
}
namespace cg {
struct Rect;
}

// The descriptions of tour and tutorial pages: centred, word-wrapped text in the label's font and colour.
void OGQSetDescriptionText(ui::Label& label, std::string text, double lineHeightMultiple);
// The label's text measured within (maxWidth, maxHeight) from the line-fragment origin: its width the smaller
// of that and the text's one-line width, in single precision, rounded up; its height as measured.
cg::Rect OGQMeasureDescription(const ui::Label& label, double maxWidth, double maxHeight);
