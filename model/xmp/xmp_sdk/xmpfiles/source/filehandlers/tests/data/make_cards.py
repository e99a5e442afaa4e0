"""Builds camera card trees the way the cameras lay them out, independently of the handlers under test.

XML files (clip metadata, catalogues, SMIL, edit lists, planning files) go through ElementTree; the AVCHD clip
information and playlist files through struct. The suites, the fuzz seeds and the bench import this module.
"""

import os
import struct
import xml.etree.ElementTree as ET

NRT_NS = "urn:schemas-professionalDisc:nonRealTimeMeta:ver.1.30"
XSI_NS = "http://www.w3.org/2001/XMLSchema-instance"
MEDIAPRO_NS = "http://xmlns.sony.net/pro/metadata/mediaprofile"
SMIL_NS = "urn:schemas-professionalDisc:edl:ver.1.00"
PLANNING_NS = "urn:schemas-professionalDisc:planningMetadata:ver.1.00"
UMID_PREFIX = "urn:smpte:umid:"  # 15 characters before the UMID

ET.register_namespace("xsi", XSI_NS)


def umid(n):
    return "060A2B340101010501010D43130000%034X" % n


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def write_xml(path, root, namespace):
    """As a camera writes it: double-quoted declaration, two-blank indentation, no blank before "/>"."""
    ET.register_namespace("", namespace)
    ET.indent(root, space="  ")
    text = ET.tostring(root, encoding="unicode").replace(" />", "/>")
    write(path, '<?xml version="1.0" encoding="UTF-8"?>\n' + text + "\n")


def q(ns, name):
    return "{%s}%s" % (ns, name)


def clip_xml(path, clip_umid, title="Camera title", description="Camera description", fps="59.94i",
             duration="300", device=None, access=("Camera crew", "2009-04-05T10:20:30+09:00",
                                                  "2009-04-05T11:00:00+09:00"), creator=None,
             target_child=False, layout=("720", "512", "4:3"), codec="IMX50", audio_codec="LPCM16", notes=None):
    n = lambda name: q(NRT_NS, name)
    root = ET.Element(n("NonRealTimeMeta"), {q(XSI_NS, "schemaLocation"): NRT_NS + " NRT.xsd",
                                             "lastUpdate": "2009-04-05T11:00:00+09:00"})
    target = ET.SubElement(root, n("TargetMaterial"), {"umidRef": clip_umid})
    if target_child:
        ET.SubElement(target, n("Note"))
    if duration is not None:
        ET.SubElement(root, n("Duration"), {"value": duration})
    ET.SubElement(root, n("CreationDate"), {"value": "2009-04-05T10:20:30+09:00"})
    ET.SubElement(root, n("LastUpdate"), {"value": "2009-04-05T11:00:00+09:00"})
    ET.SubElement(root, n("lastUpdate"), {"value": "2009-04-05T11:30:00+09:00"})
    if title is not None:
        ET.SubElement(root, n("Title"), {"usAscii": title}).text = title
    if description is not None:
        ET.SubElement(root, n("Description")).text = description
    video = ET.SubElement(root, n("VideoFormat"))
    ET.SubElement(video, n("VideoRecPort"), {"port": "DIRECT"})
    frame = {"videoCodec": codec}
    if fps is not None:
        frame["formatFps"] = fps
    ET.SubElement(video, n("VideoFrame"), frame)
    ET.SubElement(video, n("VideoLayout"), {"pixel": layout[0], "numOfVerticalLine": layout[1],
                                             "aspectRatio": layout[2]})
    audio = ET.SubElement(root, n("AudioFormat"), {"numOfChannel": "4"})
    ET.SubElement(audio, n("AudioRecPort"), {"port": "DIRECT", "audioCodec": audio_codec, "trackDst": "CH1"})
    if device is None:
        device = {"manufacturer": "Sony", "modelName": "PDW-F800", "serialNo": "10001"}
    if device != "none":
        ET.SubElement(root, n("Device"), device)
    if access is not None:
        acc = ET.SubElement(root, n("Access"))
        for name, text in zip(("Creator", "CreationDate", "LastUpdateDate"), access):
            ET.SubElement(acc, n(name)).text = text
    if creator is not None:
        ET.SubElement(root, n("Creator"), {"name": creator})
    if notes is not None:
        ET.SubElement(root, n("Notes")).text = notes
    write_xml(path, root, NRT_NS)


def mediapro(path, materials):
    """materials: (uri, umid, title or None, [component umids]) each."""
    m = lambda name: q(MEDIAPRO_NS, name)
    root = ET.Element(m("MediaProfile"), {"createdAt": "2009-04-05T10:00:00+09:00", "version": "1.20"})
    ET.SubElement(root, m("Properties"))
    contents = ET.SubElement(root, m("Contents"))
    for uri, material_umid, title, components in materials:
        attrs = {"uri": uri, "type": "MXF", "umid": material_umid}
        if title is not None:
            attrs["title"] = title
        material = ET.SubElement(contents, m("Material"), attrs)
        for component in components:
            ET.SubElement(material, m("Component"), {"uri": "./CLPR/x.SMI", "type": "MP4", "umid": component})
    write_xml(path, root, MEDIAPRO_NS)


def smil(path, own_umid=None, refs=()):
    s = lambda name: q(SMIL_NS, name)
    attrs = {"umid": own_umid} if own_umid else {}
    root = ET.Element(s("smil"), attrs)
    body = ET.SubElement(root, s("body"))
    par = ET.SubElement(body, s("par"))
    for src in refs:
        ET.SubElement(par, s("ref"), {"src": src, "begin": "smpte-30=00:00:00:00"})
    write_xml(path, root, SMIL_NS)


def planning(path, groups):
    """groups: a list of [(type, umidRef)] per MaterialGroup."""
    p = lambda name: q(PLANNING_NS, name)
    root = ET.Element(p("PlanningMetadata"))
    for group in groups:
        g = ET.SubElement(root, p("MaterialGroup"))
        for kind, ref in group:
            attrs = {"umidRef": ref}
            if kind is not None:
                attrs["type"] = kind
            ET.SubElement(g, p("Material"), attrs)
    write_xml(path, root, PLANNING_NS)


MXF_KEY = bytes([0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0D, 0x01, 0x02, 0x01, 0x01, 0x02, 0x04, 0x00])


def fam(root, clips=("C0001",), index=True, mxf_key=True, alias=False, userdata=False, take=False, **clip_args):
    """An XDCAM disc in the FAM layout; each clip's UMID is umid(its number)."""
    write(root + "/DISCMETA.XML", '<?xml version="1.0" encoding="UTF-8"?>\n<DiscMeta/>\n')
    if index:
        write(root + "/INDEX.XML", '<?xml version="1.0" encoding="UTF-8"?>\n<IndexFile/>\n')
    if alias:
        write(root + "/ALIAS.XML", '<?xml version="1.0" encoding="UTF-8"?>\n<Alias/>\n')
    if userdata:
        os.makedirs(root + "/UserData", exist_ok=True)
    if take:
        os.makedirs(root + "/Take", exist_ok=True)
    materials = []
    for i, clip in enumerate(clips, 1):
        clip_xml(root + "/Clip/%sM01.XML" % clip, umid(i), **clip_args)
        write(root + "/Clip/%s.MXF" % clip, (MXF_KEY if mxf_key else b"\0" * 16) + b"essence")
        smil(root + "/Clip/%sC01.SMI" % clip, own_umid=umid(i))
        write(root + "/Clip/%sR01.BIM" % clip, b"bim")
        write(root + "/Sub/%sS01.MXF" % clip, b"proxy")
        write(root + "/Local/%sC01.SMI" % clip, b"<smil/>")
        materials.append(("./Clip/%s.MXF" % clip, umid(i), "Catalogue title %d" % i, []))
    mediapro(root + "/MEDIAPRO.XML", materials)


def sam(root, clips=("C0002",), **clip_args):
    proav = root + "/PROAV"
    for name in ("INDEX.XML", "DISCMETA.XML", "DISCINFO.XML"):
        write(proav + "/" + name, '<?xml version="1.0" encoding="UTF-8"?>\n<Card/>\n')
    for i, clip in enumerate(clips, 1):
        folder = "%s/CLPR/%s/%s" % (proav, clip, clip)
        clip_xml(folder + "M01.XML", umid(100 + i), **clip_args)
        smil(folder + "C01.SMI", own_umid=umid(100 + i))
        write(folder + "V01.MXF", b"video")
        write(folder + "A01.MXF", b"audio")


def ex(root, clips=("438_0042_01",), take_uri=None, take_umid=None, take_duration="900", **clip_args):
    """An XDCAM EX card; clip i has UMID umid(200 + i); the clips of one take share its take folder."""
    bpav = root + "/BPAV"
    materials = []
    by_take = {}
    for i, clip in enumerate(clips, 1):
        folder = "%s/CLPR/%s/%s" % (bpav, clip, clip)
        clip_xml(folder + "M01.XML", umid(200 + i), **clip_args)
        write(folder + ".MP4", b"mp4")
        smil(folder + ".SMI", own_umid=umid(200 + i))
        write(folder + "I01.PPN", b"ppn")
        take = clip.rsplit("_", 1)[0]
        by_take.setdefault(take, []).append(umid(200 + i))
    for n, (take, members) in enumerate(sorted(by_take.items()), 1):
        folder = "%s/TAKR/%s/%s" % (bpav, take, take)
        clip_xml(folder + "M01.XML", umid(300 + n), duration=take_duration)
        smil(folder + ".SMI", own_umid=umid(300 + n))
        uri = take_uri if take_uri is not None else "./TAKR/%s/%s.SMI" % (take, take)
        materials.append((uri, take_umid or umid(300 + n), "Take title %d" % n, members))
    os.makedirs(bpav + "/TAKR", exist_ok=True)
    mediapro(bpav + "/MEDIAPRO.XML", materials)


# ---- AVCHD


def be16(v):
    return struct.pack(">H", v)


def be32(v):
    return struct.pack(">I", v)


def extension_data(data_block_start=24, entries=1, kind=0x1000):
    return be32(64) + be32(data_block_start) + b"\0\0\0" + bytes([entries]) + be16(kind) + be16(0x0100) + \
        be32(0) + be32(0)


def panasonic_private(blocks, length=None, makers=None):
    """Makers' private data with one Panasonic entry (or the given (id, model) list) whose data are blocks."""
    makers = makers or [(0x0103, 0x0401)]
    head_len = 12 + 12 * len(makers)
    data = be16(len(blocks)) + b"\0\0" + b"".join(blocks)
    entries = b""
    for maker_id, model in makers:
        entries += be16(maker_id) + be16(model) + be32(head_len) + be32(len(data))
    total = head_len + len(data)
    return be32(total if length is None else length) + be32(12) + b"\0\0\0" + bytes([len(makers)]) + entries + data


def block_e2(global_id):
    return bytes([0xE2, 0]) + be16(0) + global_id + b"\0" * 4 + be32(0)


def subblock(tag, body):
    return bytes([tag, 0]) + be16(len(body)) + body


def field(text, size, charset=1, units=None):
    raw = text.encode("utf-16-be") if charset == 2 else text.encode("utf-8")
    length = units if units is not None else (len(raw) // 2 if charset == 2 else len(raw))
    return bytes([charset, min(length, 255)]), (raw + b"\0" * size)[:size]


def shot_entry(shot_mark=1, creator="Kaori", serial="SN-42", location="Osaka"):
    head = b"\0" * 32 + b"\0" * (4 + 1 + 4 + 1 + 7 + 2)
    subs = subblock(0x20, bytes([shot_mark]) + b"\0\0\0")
    cs, cb = field(creator, 32)
    subs += subblock(0x21, cs + cb + b"\0\0" + b"\0" * 32)
    ss, sb = field(serial, 24)
    subs += subblock(0x22, be16(1) + be16(2) + ss + sb + b"\0\0")
    ls, lb = field(location, 64)
    subs += subblock(0x24, b"\0" + b"\0" * 40 + ls + lb + b"\0")
    body = bytes([1]) + head + subs
    return bytes([0x40, 0]) + be16(len(body)) + body


def block_f0(entries):
    return bytes([0xF0, 0]) + be16(0) + be32(0) + be16(len(entries)) + b"\0\0" + b"".join(entries)


def clpi(path, video=(4, 4), audio=(3, 1), maker=(0x0103, 0x0401), private=None, extension=True):
    """video: (format, frame rate code) or None; maker None: no clip extension; private: bytes or None."""
    streams = b""
    count = 0
    if video:
        coding = bytes([0x1B, (video[0] << 4) | video[1], 0x30, 0]) + b"\0"  # a spare byte the reader skips
        streams += be16(0x1011) + bytes([len(coding)]) + coding
        count += 1
    if audio:
        coding = bytes([0x81, (audio[0] << 4) | audio[1]]) + b"jpn"
        streams += be16(0x1100) + bytes([len(coding)]) + coding
        count += 1
    program = be32(0) + b"\0\x01" + be32(0) + be16(0x0100) + bytes([count, 0]) + streams
    body_start = 40
    ext_start = body_start + len(program) if (maker and extension) else 0
    data = b"HDMV0100" + be32(0) + be32(body_start) + be32(0) + be32(0) + be32(ext_start) + b"\0" * 12 + program
    if maker and extension:
        clex = b"CLEX" + b"0100" + be32(0) + be32(48 if private is not None else 0) + b"\0" * 24 + be32(8) + \
            be16(maker[0]) + be16(maker[1])
        data += extension_data() + clex + (private or b"")
    write(path, data)


def mpls(path, items=("00001",), marks=((1, 0),), info_length=280, mark_entries=None, private=None,
         extension=True):
    """mark_entries: dicts with flags, zone, date (7 bytes), name, charset, units, timecode (4 bytes)."""
    play = b""
    for name in items:
        item = name.encode("ascii")[:5].ljust(5, b"0") + b"M2TS" + b"\0" * 11
        play += be16(len(item)) + item
    playlist = be32(len(play) + 6) + b"\0\0" + be16(len(items)) + be16(0) + play
    mark_data = b"".join(b"\0" + bytes([kind]) + be16(ref) + b"\0" * 10 for kind, ref in marks)
    mark_block = be32(len(mark_data) + 2) + be16(len(marks)) + mark_data
    playlist_start = 40
    marks_start = playlist_start + len(playlist)
    ext_start = marks_start + len(mark_block) if extension else 0
    data = b"MPLS0100" + be32(playlist_start) + be32(marks_start) + be32(ext_start) + b"\0" * 20 + playlist + \
        mark_block
    if extension:
        name = b"Playlist"
        plex_len = 65 + len(name)
        entries = b""
        for e in (mark_entries or []):
            cs, nb = field(e.get("name", ""), 24, e.get("charset", 1), e.get("units"))
            entries += b"\0" * 7 + bytes([e.get("flags", 0)]) + b"\0\0" + bytes([e.get("zone", 0x12)]) + \
                e.get("date", bytes([0x20, 0x09, 0x04, 0x05, 0x10, 0x20, 0x30])) + cs + nb + b"\0" * 16 + \
                e.get("timecode", bytes([0xFF] * 4)) + b"\0\0"
        mark_ext = be32(len(entries) + 2) + be16(len(mark_entries or [])) + entries
        private_at = plex_len + len(mark_ext) if private is not None else 0
        plex = b"PLEX" + b"0100" + be32(plex_len) + be32(private_at) + b"\0" * 24 + be32(info_length) + \
            b"\0" * 20 + bytes([len(name)]) + name
        data += extension_data() + plex + mark_ext + (private or b"")
    write(path, data)


def avchd(root, clip="00001", clip_ext=".clpi", stream_ext=".m2ts", movie_object="MovieObject.bdmv",
          playlist_folder=True, **clpi_args):
    bdmv = root + "/BDMV"
    write(bdmv + "/index.bdmv", b"INDX0100")
    if movie_object:
        write(bdmv + "/" + movie_object, b"MOBJ0100")
    os.makedirs(bdmv + "/STREAM", exist_ok=True)
    if playlist_folder:
        os.makedirs(bdmv + "/PLAYLIST", exist_ok=True)
    clpi(bdmv + "/CLIPINF/" + clip + clip_ext, **clpi_args)
    write(bdmv + "/STREAM/" + clip + stream_ext, b"\x47" * 192)


# ---- P2

P2_NS = "urn:schemas-Professional-Plug-in:P2:ClipMetadata:v3.1"
P2_FOLDERS = ("CLIP", "VIDEO", "AUDIO", "ICON", "VOICE", "PROXY")


def p2_clip_xml(path, clip_id, title="Camera title", duration="300", edit_unit="1001/30000",
                codec="AVC-I_1080/59.94i", codec_class="100", frame_rate="59.94i", drop="true",
                timecode="00:01:02:03", aspect="16:9", sampling="48000", bits="16", user_clip_name="User clip",
                access=("Camera crew", "2011-05-06T07:08:09+09:00", "2011-05-06T08:00:00+09:00"),
                shot_mark="true", shooter="Shooter", location=("Osaka", "E135.50000", "N34.70000", "12"),
                device=("Panasonic", "SN0001", "AG-HPX171"), scenario=("S1", "T2"), relation=None,
                metadata=True, notes=None):
    """One clip XML as the camera writes it; relation: dict(offset, shot, top, next, previous) or None."""
    n = lambda name: q(P2_NS, name)
    ET.register_namespace("xsi", XSI_NS)
    root = ET.Element(n("P2Main"), {q(XSI_NS, "schemaLocation"): P2_NS + " P2.xsd"})
    content = ET.SubElement(root, n("ClipContent"))
    if clip_id is not None:
        ET.SubElement(content, n("GlobalClipID")).text = clip_id
    if title is not None:
        ET.SubElement(content, n("ClipName")).text = title
    if duration is not None:
        ET.SubElement(content, n("Duration")).text = duration
    if edit_unit is not None:
        ET.SubElement(content, n("EditUnit")).text = edit_unit
    essence = ET.SubElement(content, n("EssenceList"))
    video = ET.SubElement(essence, n("Video"))
    if codec is not None:
        ET.SubElement(video, n("Codec"), {"Class": codec_class} if codec_class else {}).text = codec
    if frame_rate is not None:
        ET.SubElement(video, n("FrameRate"), {"DropFrameFlag": drop} if drop else {}).text = frame_rate
    if timecode is not None:
        ET.SubElement(video, n("StartTimecode")).text = timecode
    if aspect is not None:
        ET.SubElement(video, n("AspectRatio")).text = aspect
    audio = ET.SubElement(essence, n("Audio"))
    ET.SubElement(audio, n("SamplingRate")).text = sampling
    ET.SubElement(audio, n("BitsPerSample")).text = bits
    if relation is not None:
        rel = ET.SubElement(content, n("Relation"))
        ET.SubElement(rel, n("OffsetInShot")).text = str(relation.get("offset", 0))
        ET.SubElement(rel, n("GlobalShotID")).text = relation.get("shot", "SHOT0001")
        conn = ET.SubElement(rel, n("Connection"))
        for key, name in (("top", "Top"), ("next", "Next"), ("previous", "Previous")):
            if relation.get(key) is not None:
                ET.SubElement(ET.SubElement(conn, n(name)), n("GlobalClipID")).text = relation[key]
    if metadata:
        meta = ET.SubElement(content, n("ClipMetadata"))
        if user_clip_name is not None:
            ET.SubElement(meta, n("UserClipName")).text = user_clip_name
        if shot_mark is not None:
            ET.SubElement(meta, n("ShotMark")).text = shot_mark
        if access is not None:
            acc = ET.SubElement(meta, n("Access"))
            for name, text in zip(("Creator", "CreationDate", "LastUpdateDate"), access):
                if text is not None:
                    ET.SubElement(acc, n(name)).text = text
        if device is not None:
            dev = ET.SubElement(meta, n("Device"))
            for name, text in zip(("Manufacturer", "SerialNo.", "ModelName"), device):
                ET.SubElement(dev, n(name)).text = text
        shoot = ET.SubElement(meta, n("Shoot"))
        ET.SubElement(shoot, n("Shooter")).text = shooter
        if location is not None:
            loc = ET.SubElement(shoot, n("Location"))
            for name, text in zip(("PlaceName", "Longitude", "Latitude", "Altitude"), location):
                if text is not None:
                    ET.SubElement(loc, n(name)).text = text
        if scenario is not None:
            sc = ET.SubElement(meta, n("Scenario"))
            ET.SubElement(sc, n("SceneNo.")).text = scenario[0]
            ET.SubElement(sc, n("TakeNo.")).text = scenario[1]
        if notes is not None:
            ET.SubElement(meta, n("Memo")).text = notes
    write_xml(path, root, P2_NS)


def p2(root, clips=(("0001AB", {}),), essence=True):
    """A P2 card; clips: (name, p2_clip_xml arguments) each, the clip ID defaulting to one made of the name."""
    contents = root + "/CONTENTS"
    for folder in P2_FOLDERS:
        os.makedirs(contents + "/" + folder, exist_ok=True)
    for name, args in clips:
        args = dict(args)
        clip_id = args.pop("clip_id", p2_id(name))
        p2_clip_xml(contents + "/CLIP/%s.XML" % name, clip_id, **args)
        if essence:
            write(contents + "/VIDEO/%s.MXF" % name, MXF_KEY + b"video")
            write(contents + "/AUDIO/%s00.MXF" % name, MXF_KEY + b"audio")
            write(contents + "/AUDIO/%s01.MXF" % name, MXF_KEY + b"audio")
            write(contents + "/ICON/%s.BMP" % name, b"BM")
            write(contents + "/VOICE/%s00.WAV" % name, b"RIFF")
            write(contents + "/PROXY/%s.MP4" % name, b"mp4")
            write(contents + "/PROXY/%s.BIN" % name, b"bin")


def p2_id(name):
    return "060A2B340101010501010D4313000000%s" % name.encode().hex().upper()


def p2_span(root, names=("0001AA", "0001AB"), durations=None, offsets=None, break_next=False, **args):
    """A complete span of the named clips, chained forward and backward; break_next spoils the next IDs."""
    clips = []
    for i, name in enumerate(names):
        relation = {"offset": (offsets or [300 * k for k in range(len(names))])[i], "shot": "SHOT0001",
                    "top": p2_id(names[0])}
        if i + 1 < len(names):
            relation["next"] = "BROKEN" if break_next else p2_id(names[i + 1])
        if i > 0:
            relation["previous"] = p2_id(names[i - 1])
        clips.append((name, dict(args, relation=relation, duration=(durations or ["300"] * len(names))[i],
                                 title="Part %d" % (i + 1))))
    p2(root, clips)


# ---- Canon XF

# The handler's clip namespace, copied here so that the clip XML is built from it (see CanonXF_Handler.hpp).
CANONXF_NS = "urn:pelloc:unconfirmed:canon-xf:videoclip"
ABSENT = b"\xff" * 16


def cif(path, magic=b"CI", version=1, coding=0x11, size_rate=0x11, audio=0x11, channels=0x20, frames=300,
        make="Canon", model="XF305", serial="0123456789", firmware="1.0.0.0 ", zone=0x12,
        date=(0x20, 0x10, 0x12, 0x25, 0x10, 0x20, 0x30), timecode=(0x03, 0x02, 0x01, 0x10), data_rate=3,
        white_balance=0x64, flags=0x40, media_id=bytes(range(16)), previous=None, next=None, length=2560):
    """The clip information file; previous and next: (media ID bytes or None, clip ID text or None)."""
    b = bytearray(2560)
    b[0:2] = magic
    b[2] = version
    b[4], b[5], b[6], b[7] = coding, size_rate, audio, channels
    b[12:16] = struct.pack(">I", frames)

    def text(at, value, width):
        b[at:at + width] = b"\xff" * width if value is None else value.encode("latin-1").ljust(width, b" ")[:width]
    text(856, make, 32)
    text(888, model, 32)
    text(920, serial, 32)
    b[952:960] = b"\xff" * 8 if firmware is None else firmware.encode().ljust(8, b"\0")[:8]
    if date is None:
        b[960:964] = b"\xff" * 4
    else:
        b[960] = zone
        b[961:968] = bytes(date)
    b[968:972] = bytes(timecode)
    b[980] = data_rate
    b[991] = white_balance
    b[1004] = flags
    b[1012:1028] = media_id
    for at, link in ((1028, previous), (1084, next)):
        media, clip = link if link else (None, None)
        b[at:at + 16] = ABSENT if media is None else media
        b[at + 16:at + 22] = b"\xff" * 6 if clip is None else clip.encode().ljust(6, b"\0")[:6]
    write(path, bytes(b[:length]) + b"\0" * max(0, length - 2560))


def canonxf_xml(path, namespace=CANONXF_NS, root_name="VideoClip", title="XF title", creator="XF crew",
                description="XF description", device=("Canon", "SN-XF", "XF305", "1.0.0.0"),
                location=("120", "Kyoto", "E135.75", "N35.0", "GPS"), notes=None):
    c = lambda name: q(namespace, name)
    root = ET.Element(c(root_name))
    for name, value in (("Title", title), ("Creator", creator), ("Description", description)):
        if value is not None:
            ET.SubElement(root, c(name)).text = value
    if device is not None:
        dev = ET.SubElement(root, c("Device"))
        for name, value in zip(("Manufacturer", "SerialNo", "ModelName", "FirmVersion"), device):
            if value is not None:
                ET.SubElement(dev, c(name)).text = value
    if location is not None:
        loc = ET.SubElement(root, c("Location"))
        for name, value in zip(("Altitude", "PlaceName", "Longitude", "Latitude", "Source"), location):
            if value is not None:
                ET.SubElement(loc, c(name)).text = value
    if notes is not None:
        ET.SubElement(root, c("Memo")).text = notes
    write_xml(path, root, namespace)


def canonxf(root, clip="AA0001", xml=True, cif_args=None, **xml_args):
    folder = "%s/CONTENTS/CLIPS001/%s" % (root, clip)
    write(root + "/CONTENTS/CLIPS001/INDEX.MIF", b"MIF")
    cif(folder + "/%s.CIF" % clip, **(cif_args or {}))
    if xml:
        canonxf_xml(folder + "/%s.XML" % clip, **xml_args)
    for name, data in ((".CPF", b"cpf"), (".THM", b"thm"), ("01.MXF", MXF_KEY), ("02.MXF", MXF_KEY),
                       ("01.SIF", b"sif")):
        write(folder + "/" + clip + name, data)


# ---- Sony HDV

HDV_CLIP = "HDV_001_2007-03-04_102030"  # 25 characters: a prefix of 8 and the recording time


def hdv_entry(year=7, month=3, day=4, hour=10, minute=20, second=30, dt=True, timecode=(0x45, 0x30, 0x59, 0x23),
              frames=900):
    return (b"DT" if dt else b"\0\0") + bytes([year, month, day, hour, minute, second]) + bytes(timecode) + \
        struct.pack(">I", frames)


def hdv_index(path, entries, video=0x84, size=0x01, count=None):
    digits = ("%04d" % len(entries)).encode() if count is None else count
    write(path, b"\0" * 10 + bytes([video, size]) + digits + b"".join(entries))


def hdv(root, clip=HDV_CLIP, index_name=None, entries=None, **index_args):
    folder = root + "/VIDEO/HVR"
    os.makedirs(folder, exist_ok=True)
    prefix = "_".join(clip.split("_")[:2]) + "_"
    hdv_index(folder + "/" + (index_name or prefix + ".IDX"), entries if entries is not None else [hdv_entry()],
              **index_args)
    write(folder + "/" + clip + ".M2T", b"\x47" * 188)
    write(folder + "/tracks.dat", b"tracks")
