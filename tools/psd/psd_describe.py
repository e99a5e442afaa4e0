#!/usr/bin/python3
"""Describes a PSD file as the image service does.

    psd_describe.py IN.psd OUTDIR [--href HREF]

writes into OUTDIR:
  manifest      the PSD composite manifest of its layers ("psd#" keys, children bottom first, one "layers" node),
                with the components "layer<id>.png" and "layer<id>Mask.png";
  preview.json  the preview document: "imgdata" with the canvas bounds, "layerComps" and the layer tree;
  layer<id>.png and layer<id>Mask.png, each layer's pixels and mask;
  section<id>.png, a group's members merged, as a render of the group returns them;
  composite.png the whole document's picture, as a render that names no layer returns it.
Layers that carry no id in the file are numbered from 3 upwards, a group taking two ids.
"""
import argparse
import hashlib
import json
import os
import sys

from PIL import Image
from psd_tools import PSDImage
from psd_tools.constants import BlendMode

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from psd_format import MODES_BY_KEY, bounds  # noqa: E402



def _reversed_key(cls, value):
    # ImageMagick 6 writes the four-byte blend-mode keys of its layers back to front ("mron" for "norm"); read
    # them as it means them.
    if isinstance(value, bytes) and len(value) == 4:
        for mode in cls:
            if mode.value == value[::-1]:
                return mode
    return None


BlendMode._missing_ = classmethod(_reversed_key)

FILL_CLASSES = {'solidcolorfill': 'solidColorLayer', 'gradientfill': 'gradientLayer', 'patternfill': 'patternLayer'}


def blend_name(layer):
    key = getattr(layer.blend_mode, 'value', layer.blend_mode)
    return MODES_BY_KEY.get(key, 'normal')


def fill_color(layer):
    data = getattr(layer, 'data', None)
    if layer.kind != 'solidcolorfill' or data is None:
        return None
    return {'red': int(round(float(data.get(b'Rd  ', 0)))), 'green': int(round(float(data.get(b'Grn ', 0)))),
            'blue': int(round(float(data.get(b'Bl  ', 0))))}


class Describer:
    def __init__(self, psd, out):
        self.psd = psd
        self.out = out
        self.used = set()
        for layer in psd.descendants():
            if layer.layer_id and layer.layer_id > 0:
                self.used.add(layer.layer_id)
        self.next_id = 3

    def id_of(self, layer):
        if layer.layer_id and layer.layer_id > 0:
            return layer.layer_id
        while self.next_id in self.used or (layer.is_group() and self.next_id + 1 in self.used):
            self.next_id += 1
        layer_id = self.next_id
        self.used.add(layer_id)
        self.next_id += 2 if layer.is_group() else 1
        return layer_id

    def preview_kind(self, layer, bottom):
        if layer.is_group():
            return 'layerSection'
        if layer.kind == 'type':
            return 'textLayer'
        if layer.kind in FILL_CLASSES:
            return 'contentLayer'
        if layer.kind in ('pixel', 'smartobject', 'shape'):
            if bottom and layer.name == 'Background':
                return 'backgroundLayer'
            return 'layer'
        return 'adjustmentLayer'

    def manifest_kind(self, kind):
        return {'layerSection': 'layerSection', 'contentLayer': 'contentLayer', 'adjustmentLayer': 'adjustmentLayer',
                'textLayer': 'textLayer'}.get(kind, 'layer')

    def describe(self, layers, top_level):
        nodes, previews = [], []
        for index, layer in enumerate(layers):
            layer_id = self.id_of(layer)
            kind = self.preview_kind(layer, top_level and index == 0)
            left, top, right, bottom = layer.bbox
            node = {'id': 'layer-%d' % layer_id, 'name': layer.name, 'psd#layerId': layer_id,
                    'psd#type': self.manifest_kind(kind), 'psd#bounds': bounds(left, top, right, bottom)}
            preview = {'layerName': layer.name, 'layerId': layer_id, 'type': kind, 'visible': bool(layer.visible),
                       'bounds': bounds(left, top, right, bottom)}
            if not layer.visible:
                node['psd#visible'] = False
            options = {}
            if blend_name(layer) != 'normal':
                options['mode'] = blend_name(layer)
            if layer.opacity != 255:
                options['opacity'] = int(round(layer.opacity * 100 / 255))
            if options:
                node['psd#blendOptions'] = options
            components = []
            if kind in ('layer', 'backgroundLayer') and right > left and bottom > top:
                image = layer.topil()
                if image is not None:
                    path = 'layer%d.png' % layer_id
                    image.convert('RGBA').save(os.path.join(self.out, path))
                    node['psd#pixelLayer'] = {'psd#bounds': bounds(left, top, right, bottom)}
                    components.append(self.component(node['id'] + '-pixels', 'pixelLayer', path))
            mask = layer.mask
            preview['hasPixelMask'] = mask is not None
            preview['pixelMaskEnabled'] = bool(mask is not None and not mask.disabled)
            if mask is not None:
                record = {'psd#bounds': bounds(*mask.bbox)}
                if mask.disabled:
                    record['enabled'] = False
                node['psd#pixelMask'] = record
                image = mask.topil()
                if image is not None and mask.width > 0 and mask.height > 0:
                    path = 'layer%dMask.png' % layer_id
                    image.save(os.path.join(self.out, path))
                    components.append(self.component(node['id'] + '-mask', 'pixelMask', path))
            if kind == 'contentLayer':
                properties = {'class': FILL_CLASSES[layer.kind]}
                color = fill_color(layer)
                if color:
                    properties['color'] = color
                node['psd#properties'] = dict(properties)
                preview['properties'] = properties
            if components:
                node['components'] = components
            if layer.is_group():
                # A group keeps no pixels of its own; a render of it gives its members merged.
                if right > left and bottom > top:
                    layer.composite().convert('RGBA').save(os.path.join(self.out, 'section%d.png' % layer_id))
                child_nodes, child_previews = self.describe(list(layer), False)
                node['children'] = child_nodes
                preview['children'] = child_previews
            nodes.append(node)
            previews.append(preview)
        return nodes, previews

    def component(self, cid, rel, path):
        full = os.path.join(self.out, path)
        with open(full, 'rb') as f:
            data = f.read()
        return {'id': cid, 'name': cid, 'type': 'image/png', 'rel': rel, 'path': path, 'state': 'unmodified',
                'length': len(data)}


def picture(psd):
    """The document's picture: its visible pixel layers, bottom first, over the merged image the file keeps (which
    ImageMagick writes as its first image, the canvas alone), each at its offset and opacity, in normal blending."""
    merged = psd.topil()
    canvas = merged.convert('RGBA') if merged is not None else Image.new('RGBA', (psd.width, psd.height))
    for layer in psd.descendants():
        shown, up = layer.visible, layer.parent
        while shown and up is not None and up is not psd:
            shown, up = up.visible, up.parent
        image = layer.topil() if shown and not layer.is_group() else None
        if image is None or layer.width <= 0 or layer.height <= 0:
            continue
        image = image.convert('RGBA')
        if layer.opacity < 255:
            image.putalpha(image.getchannel('A').point(lambda a: a * layer.opacity // 255))
        left, top = max(layer.left, 0), max(layer.top, 0)
        part = image.crop((left - layer.left, top - layer.top, min(layer.right, psd.width) - layer.left,
                           min(layer.bottom, psd.height) - layer.top))
        if part.width > 0 and part.height > 0:
            canvas.alpha_composite(part, dest=(left, top))
    return canvas


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('psd')
    parser.add_argument('out')
    parser.add_argument('--href', help='the PSD path in storage; the composite id is its MD5')
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    psd = PSDImage.open(args.psd)
    describer = Describer(psd, args.out)
    nodes, previews = describer.describe(list(psd), True)
    canvas = bounds(0, 0, psd.width, psd.height)
    href = args.href or '/' + os.path.basename(args.psd)
    manifest = {'manifest-format-version': 5, 'id': hashlib.md5(href.encode()).hexdigest(),
                'name': os.path.basename(href), 'type': 'application/vnd.voruza.psd+dcx', 'state': 'unmodified',
                'psd#version': '1.0', 'psd#bounds': canvas, '_links': {'source': {'href': href}},
                'children': [{'id': 'layers', 'children': nodes}]}
    preview = {'imgdata': {'bounds': canvas}, 'layerComps': [], 'children': previews}
    picture(psd).save(os.path.join(args.out, 'composite.png'))
    with open(os.path.join(args.out, 'manifest'), 'w') as f:
        json.dump(manifest, f, indent=1)
    with open(os.path.join(args.out, 'preview.json'), 'w') as f:
        json.dump(preview, f, indent=1)


if __name__ == '__main__':
    main()
