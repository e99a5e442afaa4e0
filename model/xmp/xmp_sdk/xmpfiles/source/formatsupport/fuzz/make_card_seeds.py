"""Seeds of the camera card fuzzers: the files make_cards.py builds, as the sections each fuzzer reads."""

import os
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "filehandlers", "tests", "data"))
import make_cards as m  # noqa: E402

SEPARATOR = b"\n--8<--\n"


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def seed(folder, name, parts):
    os.makedirs(os.path.join(here, folder), exist_ok=True)
    with open(os.path.join(here, folder, name), "wb") as f:
        f.write(SEPARATOR.join(parts))


SIDECAR = (b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
           b'<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title><rdf:Alt>'
           b'<rdf:li xml:lang="x-default">Sidecar</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF>'
           b'</x:xmpmeta>').replace(b"adobe:ns:meta/", b"voruza:ns:meta/")

with tempfile.TemporaryDirectory() as work:
    for n, args in enumerate([{}, {"title": None, "device": {"manufacturer": "Sony"}}, {"fps": "25p"}]):
        root = os.path.join(work, "fam%d" % n)
        m.fam(root, **args)
        m.smil(root + "/Edit/E0001E01.SMI", refs=[m.UMID_PREFIX + m.umid(1)])
        m.planning(root + "/P.XML", [[("clip", m.umid(1))]])
        for edit in ("/Edit/E0001E01.SMI", "/P.XML"):
            seed("xdcam-corpus", "fam%d%s" % (n, edit.replace("/", "_")),
                 [read(root + "/Clip/C0001M01.XML"), read(root + "/MEDIAPRO.XML"), read(root + "/Clip/C0001C01.SMI"),
                  read(root + edit), SIDECAR if n == 0 else b""])

        ex = os.path.join(work, "ex%d" % n)
        m.ex(ex, take_uri=[None, "./TAKR/438_0042/438_0042U01.SMI", "../../outside/T1.SMI"][n], **args)
        clip = ex + "/BPAV/CLPR/438_0042_01/438_0042_01"
        seed("xdcamex-corpus", "ex%d" % n,
             [read(clip + "M01.XML"), read(ex + "/BPAV/MEDIAPRO.XML"), read(ex + "/BPAV/TAKR/438_0042/438_0042M01.XML"),
              read(clip + ".SMI"), SIDECAR if n == 0 else b""])

    private = m.panasonic_private([m.block_e2(bytes(range(32))), m.block_f0([m.shot_entry()])])
    cases = [
        ({}, {"mark_entries": [dict(name="Shot", timecode=bytes([0x45, 0x30, 0x59, 0x23]))]}),
        ({"private": private}, {"mark_entries": [dict(name="ABCDEFGHIJKL", charset=2)],
                                "private": m.panasonic_private([m.block_f0([m.shot_entry()])])}),
        ({"maker": (0x0108, 1)}, {"info_length": 279, "mark_entries": [dict()]}),
        ({"extension": False}, {}),
    ]
    for n, (clip_args, playlist_args) in enumerate(cases):
        root = os.path.join(work, "avchd%d" % n)
        m.avchd(root, **clip_args)
        m.mpls(root + "/BDMV/PLAYLIST/00001.mpls", **playlist_args)
        m.mpls(root + "/BDMV/PLAYLIST/00002.mpls", items=("00009", "00001"), marks=((1, 0), (1, 1)),
               mark_entries=[dict(), dict(name="Second")])
        seed("avchd-corpus", "avchd%d" % n,
             [read(root + "/BDMV/CLIPINF/00001.clpi"), read(root + "/BDMV/PLAYLIST/00001.mpls"),
              read(root + "/BDMV/PLAYLIST/00002.mpls"), SIDECAR if n == 0 else b""])

    # P2: the opened clip, the two other clips of its span and the sidecar.
    for n, args in enumerate([{}, {"break_next": True}, {"codec": "DV25_411", "frame_rate": "29.97p"}]):
        root = os.path.join(work, "p2%d" % n)
        m.p2_span(root, names=("0001AA", "0001AB", "0001AC"), **args)
        clip = root + "/CONTENTS/CLIP/"
        seed("p2-corpus", "p2span%d" % n, [read(clip + "0001AB.XML"), read(clip + "0001AA.XML"),
                                           read(clip + "0001AC.XML"), SIDECAR if n == 0 else b""])
        single = os.path.join(work, "p2single%d" % n)
        m.p2(single, clips=(("0001AB", [{}, {"access": None}, {"relation": {"shot": "S1", "top": "T"}}][n]),))
        seed("p2-corpus", "p2single%d" % n, [read(single + "/CONTENTS/CLIP/0001AB.XML"), b"", b"", b""])

    # Canon XF: the clip information file, the clip XML and the sidecar.
    for n, cif_args in enumerate([{}, {"size_rate": 0x16, "flags": 0x82, "previous": (bytes(16), "AA0000")},
                                  {"zone": 0x33, "model": " " * 32, "next": (None, "AA0002")}]):
        root = os.path.join(work, "xf%d" % n)
        m.canonxf(root, cif_args=cif_args)
        clip = root + "/CONTENTS/CLIPS001/AA0001/AA0001"
        seed("canonxf-corpus", "xf%d" % n, [read(clip + ".CIF"), read(clip + ".XML"), SIDECAR if n == 0 else b""])

    # Sony HDV: a byte choosing the index's name, the index and the sidecar.
    for n, args in enumerate([{}, {"video": 0x04, "entries": [m.hdv_entry(second=1), m.hdv_entry()]},
                              {"video": 0x82, "size": 0, "entries": [m.hdv_entry(dt=False)]}]):
        root = os.path.join(work, "hdv%d" % n)
        m.hdv(root, **args)
        seed("sonyhdv-corpus", "hdv%d" % n, [bytes([n]) + read(root + "/VIDEO/HVR/HDV_001_.IDX"),
                                             SIDECAR if n == 0 else b""])
