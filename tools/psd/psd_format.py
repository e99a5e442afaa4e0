"""What composite_to_psd.py and psd_describe.py share: the "psd#" manifest keys and the blend-mode names."""

BLEND_MODES = [
    'normal', 'dissolve', 'darken', 'multiply', 'colorBurn', 'linearBurn', 'darkerColor', 'lighten', 'screen',
    'colorDodge', 'linearDodge', 'lighterColor', 'overlay', 'softLight', 'hardLight', 'vividLight', 'linearLight',
    'pinLight', 'hardMix', 'difference', 'exclusion', 'subtract', 'divide', 'hue', 'saturation', 'color',
    'luminosity', 'passThrough',
]

# The four-character keys of the PSD layer records, by mode name.
BLEND_KEYS = {
    'normal': b'norm', 'dissolve': b'diss', 'darken': b'dark', 'multiply': b'mul ', 'colorBurn': b'idiv',
    'linearBurn': b'lbrn', 'darkerColor': b'dkCl', 'lighten': b'lite', 'screen': b'scrn', 'colorDodge': b'div ',
    'linearDodge': b'lddg', 'lighterColor': b'lgCl', 'overlay': b'over', 'softLight': b'sLit',
    'hardLight': b'hLit', 'vividLight': b'vLit', 'linearLight': b'lLit', 'pinLight': b'pLit', 'hardMix': b'hMix',
    'difference': b'diff', 'exclusion': b'smud', 'subtract': b'fsub', 'divide': b'fdiv', 'hue': b'hue ',
    'saturation': b'sat ', 'color': b'colr', 'luminosity': b'lum ', 'passThrough': b'pass',
}
MODES_BY_KEY = {key: name for name, key in BLEND_KEYS.items()}


def bounds(left, top, right, bottom):
    return {'left': float(left), 'top': float(top), 'right': float(right), 'bottom': float(bottom)}


def rect_of(record):
    """(left, top, right, bottom) of a bounds record, as integers."""
    return tuple(int(round(record.get(k, 0))) for k in ('left', 'top', 'right', 'bottom'))


def layers_node(manifest):
    for child in manifest.get('children', []):
        if child.get('id') == 'layers':
            return child
    return None
