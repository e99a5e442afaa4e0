#!/usr/bin/python3
"""Turns a PSD composite into a PSD file.

    composite_to_psd.py FOLDER OUT.psd
        FOLDER is a committed composite folder: its "manifest" and its "components/" files.
    composite_to_psd.py --manifest MANIFEST --components DIR OUT.psd
        each component's file is DIR/<component path>, as a storage service keeps them.

The layers are written with psd-tools' record classes (psd_tools.psd.layer_and_mask), since its high-level API
makes no layers: pixel layers with their masks, groups as an opening record over their members and a closing
divider below them, solid fills, blend modes, opacity and visibility. Children of the "layers" node are listed
bottom first, as in the PSD file.
"""
import argparse
import json
import os
import sys

from PIL import Image
from psd_tools.constants import BlendMode, ChannelID, ColorMode, Compression, SectionDivider, Tag
from psd_tools.psd import PSD
from psd_tools.psd.descriptor import Descriptor, DescriptorBlock, Double
from psd_tools.psd.header import FileHeader
from psd_tools.psd.image_data import ImageData
from psd_tools.psd.layer_and_mask import (ChannelData, ChannelDataList, ChannelImageData, ChannelInfo,
                                          LayerAndMaskInformation, LayerFlags, LayerInfo, LayerRecord,
                                          LayerRecords, MaskData, MaskFlags, MaskParameters)
from psd_tools.psd.tagged_blocks import SectionDividerSetting, TaggedBlock, TaggedBlocks

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from psd_format import BLEND_KEYS, layers_node, rect_of  # noqa: E402


def component_files_of_folder(folder, manifest):
    ids = manifest.get('local', {}).get('copyOnWrite#storageIds', {})

    def find(component):
        storage = ids.get(component['id'])
        if storage:
            return os.path.join(folder, 'components', storage)
        return os.path.join(folder, component['path'])
    return find


def component_files_in(directory):
    return lambda component: os.path.join(directory, component['path'])


def component(node, rel):
    for c in node.get('components', []):
        if c.get('rel') == rel:
            return c
    return None


def channel(data, width, height):
    c = ChannelData(compression=Compression.RAW)
    c.set_data(data, width, height, 8)
    return c


def blend_of(node):
    options = node.get('psd#blendOptions', {})
    mode = options.get('mode', 'normal')
    opacity = options.get('opacity', 100)
    return BLEND_KEYS.get(mode, b'norm'), int(round(float(opacity) * 255 / 100))


def empty_channels():
    """The four channels, without pixels, of a record that has none: readers expect them."""
    return [(cid, channel(b'', 0, 0)) for cid in
            (ChannelID.TRANSPARENCY_MASK, ChannelID.CHANNEL_0, ChannelID.CHANNEL_1, ChannelID.CHANNEL_2)]


def pascal_name(name):
    """The record's own name: Mac Roman, 31 bytes at most; the whole name goes in the Unicode name block."""
    return name.encode('mac_roman', 'replace').decode('mac_roman')[:31]


def record_for(node, name, kind, rect=(0, 0, 0, 0), channels=None, blocks=()):
    if not channels:
        channels = empty_channels()
    layer_id = int(node.get('psd#layerId', 0)) if node is not None else 0
    key, opacity = blend_of(node) if node is not None else (b'norm', 255)
    visible = node.get('psd#visible', True) if node is not None else False
    tagged = TaggedBlocks()
    tagged.set_data(Tag.LAYER_ID, layer_id)
    tagged.set_data(Tag.UNICODE_LAYER_NAME, name)
    for tag, data in blocks:
        tagged[tag] = TaggedBlock(key=tag.value, data=data)
    left, top, right, bottom = rect
    infos = [ChannelInfo(id=cid, length=2 + len(c.data)) for cid, c in channels]
    record = LayerRecord(top=top, left=left, bottom=bottom, right=right, channel_info=infos, blend_mode=key,
                         opacity=opacity, flags=LayerFlags(visible=bool(visible)), name=pascal_name(name),
                         tagged_blocks=tagged)
    return record, ChannelDataList([c for _, c in channels])


def divider(kind, key=None):
    setting = SectionDividerSetting(kind=kind, signature=b'8BIM' if key else None,
                                    blend_mode=BlendMode(key) if key else None)
    return (Tag.SECTION_DIVIDER_SETTING, setting)


def pixel_channels(path, rect):
    left, top, right, bottom = rect
    image = Image.open(path).convert('RGBA')
    if image.size != (right - left, bottom - top):
        raise SystemExit('%s is %dx%d, its bounds say %dx%d' % (path, image.size[0], image.size[1], right - left,
                                                                  bottom - top))
    r, g, b, a = image.split()
    w, h = image.size
    return [(ChannelID.TRANSPARENCY_MASK, channel(a.tobytes(), w, h)), (ChannelID.CHANNEL_0, channel(r.tobytes(), w, h)),
            (ChannelID.CHANNEL_1, channel(g.tobytes(), w, h)), (ChannelID.CHANNEL_2, channel(b.tobytes(), w, h))]


def mask_of(node, files):
    mask = node.get('psd#pixelMask')
    c = component(node, 'pixelMask')
    if mask is None or c is None:
        return None, []
    left, top, right, bottom = rect_of(mask.get('psd#bounds', {}))
    image = Image.open(files(c)).convert('L')
    density, feather = mask.get('density'), mask.get('feather')
    parameters = None
    if density is not None or feather is not None:
        parameters = MaskParameters(user_mask_density=None if density is None else int(round(density * 255 / 100)),
                                    user_mask_feather=None if feather is None else float(feather))
    flags = MaskFlags(mask_disabled=not mask.get('enabled', True), parameters_applied=parameters is not None)
    data = MaskData(top=top, left=left, bottom=bottom, right=right, background_color=0, flags=flags,
                    parameters=parameters)
    w, h = image.size
    return data, [(ChannelID.USER_LAYER_MASK, channel(image.tobytes(), w, h))]


def solid_color(node):
    color = node.get('psd#properties', {}).get('color', {'red': 255, 'green': 255, 'blue': 255})
    rgb = Descriptor(classID=b'RGBC')
    rgb[b'Rd  '] = Double(float(color.get('red', 0)))
    rgb[b'Grn '] = Double(float(color.get('green', 0)))
    rgb[b'Bl  '] = Double(float(color.get('blue', 0)))
    block = DescriptorBlock(classID=b'null')
    block[b'Clr '] = rgb
    return block


def add_layers(nodes, files, records, channels, canvas):
    """Appends the records of the nodes, bottom first; a group goes divider, members, opening record."""
    for node in nodes:
        name = node.get('name', '')
        kind = node.get('psd#type')
        if kind == 'layerSection':
            end = {'psd#layerId': int(node.get('psd#layerId', 0)) + 1, 'psd#visible': True}
            r, c = record_for(end, '</Layer group>', 'divider', blocks=[divider(SectionDivider.BOUNDING_SECTION_DIVIDER)])
            records.append(r)
            channels.append(c)
            add_layers(node.get('children', []), files, records, channels, canvas)
            key, _ = blend_of(node)
            r, c = record_for(node, name, kind, blocks=[divider(SectionDivider.OPEN_FOLDER, key)])
            records.append(r)
            channels.append(c)
            continue
        rect, chans, blocks = (0, 0, 0, 0), [], []
        pixels = component(node, 'pixelLayer')
        if kind == 'layer' and pixels is not None and 'psd#pixelLayer' in node:
            rect = rect_of(node['psd#pixelLayer'].get('psd#bounds', {}))
            chans = pixel_channels(files(pixels), rect)
            if node.get('psd#visible', True):
                canvas.append((files(pixels), rect, blend_of(node)[1]))
        elif kind == 'contentLayer':
            blocks = [(Tag.SOLID_COLOR_SHEET_SETTING, solid_color(node))]
            # A fill layer's pixels cover the canvas in its colour; none are needed to read it.
            chans = empty_channels()
        mask, mask_channels = mask_of(node, files)
        r, c = record_for(node, name, kind, rect, (chans or empty_channels()) + mask_channels, blocks)
        if mask is not None:
            r.mask_data = mask
        records.append(r)
        channels.append(c)


def build(manifest, files, out):
    left, top, right, bottom = rect_of(manifest.get('psd#bounds', {}))
    width, height = right - left, bottom - top
    records, channels, canvas = [], [], []
    root = layers_node(manifest)
    add_layers(root.get('children', []) if root else [], files, records, channels, canvas)
    header = FileHeader(channels=3, height=height, width=width, depth=8, color_mode=ColorMode.RGB)
    info = LayerInfo(layer_count=len(records), layer_records=LayerRecords(records),
                     channel_image_data=ChannelImageData(channels))
    # The merged image: the visible pixel layers over white, at their opacity.
    merged = Image.new('RGBA', (width, height), (255, 255, 255, 255))
    for path, (l, t, r, b), opacity in canvas:
        image = Image.open(path).convert('RGBA')
        alpha = image.getchannel('A').point(lambda v: v * opacity // 255)
        image.putalpha(alpha)
        layer = Image.new('RGBA', (width, height), (0, 0, 0, 0))
        layer.paste(image, (l - left, t - top))
        merged = Image.alpha_composite(merged, layer)
    image_data = ImageData(compression=Compression.RAW)
    image_data.set_data([merged.getchannel(i).tobytes() for i in range(3)], header)
    psd = PSD(header=header, layer_and_mask_information=LayerAndMaskInformation(layer_info=info),
              image_data=image_data)
    tmp = out + '.tmp'
    with open(tmp, 'wb') as f:
        psd.write(f)
    os.replace(tmp, out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('folder', nargs='?')
    parser.add_argument('out')
    parser.add_argument('--manifest')
    parser.add_argument('--components')
    args = parser.parse_args()
    if args.manifest:
        manifest = json.load(open(args.manifest))
        files = component_files_in(args.components or os.path.dirname(args.manifest))
    else:
        manifest = json.load(open(os.path.join(args.folder, 'manifest')))
        files = component_files_of_folder(args.folder, manifest)
    build(manifest, files, args.out)


if __name__ == '__main__':
    main()
