#!/usr/bin/env python3
"""Counts the include cycles of folders of the tree and the files of each of their folders.

A unit is a header with its source (Foo.h and Foo.cpp in one folder); a unit depends on another when its header
or its source includes the other's header ("platform/ui/kernel/View.h", written from the root). A cycle is a set
of units that reach each other (a strongly connected part of that graph); tests/, testing/ and fuzz/ are left out.

Usage: check_include_cycles.py ROOT FOLDER... [--largest N] [--allow FOLDER=N ...] [--files N] [--held]
Prints each cycle larger than N units (or than its folder's allowance, for a cycle wholly inside that folder), each
cycle that spans folders, and each folder holding more than --files files; exits 1 when there is one. It ends with
the size of the largest cycle.

With --held, the cycles in HELD pass as they stand. Those are the knots the product tree had when the whole tree
came under the check, each waiting to be cut; the list may only shrink. A held cycle that grew, or a new one, fails;
so does one that shrank or came apart until its line in HELD says what is left, so a cut cannot grow back unnoticed.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
LEFT_OUT = {"tests", "testing", "fuzz"}

# The product tree's cycles over three units, each its units sorted (see --held). Cut one, then shorten its line.
HELD = (
    "ui/market/browser/VoruzaMarketAsset ui/market/browser/VoruzaMarketAssetCollectionViewController "
    "ui/market/browser/VoruzaMarketAssetContainerText ui/market/browser/VoruzaMarketAssetContainerViewController "
    "ui/market/browser/VoruzaMarketAssetListViewController ui/market/browser/VoruzaMarketAssetMainViewController "
    "ui/market/browser/VoruzaMarketAssetSave ui/market/browser/VoruzaMarketCategory "
    "ui/market/browser/VoruzaMarketCreator ui/market/browser/VoruzaMarketDataSource "
    "ui/market/browser/VoruzaMarketDesignLibraryDialogs ui/market/browser/VoruzaMarketDesignLibraryViewController "
    "ui/market/browser/VoruzaMarketDownloadContainerViewController ui/market/browser/VoruzaMarketRecordSupport "
    "ui/market/browser/VoruzaMarketSession ui/market/browser/VoruzaMarketUnsupportedOverlayViewController "
    "ui/market/browser/VoruzaUXMarketAssetBrowser ui/market/browser/VoruzaUXMarketAssetBrowserImpl",
    "analytics/RVQAcquisition analytics/RVQAnalytics analytics/RVQAnalyticsWorker analytics/RVQCohortia "
    "analytics/RVQLifecycle analytics/RVQMedia analytics/RVQMediaItem analytics/RVQMobile analytics/RVQMobileCore "
    "analytics/RVQMobileDefaultClient analytics/RVQPivora analytics/RVQPlaces analytics/RVQTimedActions",
    "model/storage/dcx/VoruzaDCXComposite model/storage/dcx/VoruzaDCXCompositeBranch "
    "model/storage/dcx/VoruzaDCXCompositeMutableBranch model/storage/dcx/VoruzaDCXController "
    "model/storage/dcx/VoruzaDCXLocalStorageCopyOnWrite model/storage/dcx/VoruzaDCXLocalStorageDirectories "
    "model/storage/dcx/VoruzaDCXLocalStoragePaths model/storage/dcx/VoruzaDCXMetadata "
    "model/storage/dcx/VoruzaDCXPushJournal model/storage/dcx/VoruzaDCXSyncGroupMonitor "
    "model/storage/dcx/VoruzaDCXUtils model/storage/dcx/VoruzaDCXXMPMetadata",
    "publish/base/content/GXLocationUtilities publish/base/content/VoruzaPublishAPIClient "
    "publish/base/content/VoruzaPublishCalls publish/base/content/VoruzaPublishCollection "
    "publish/base/content/VoruzaPublishContent publish/base/content/VoruzaPublishLocation "
    "publish/base/content/VoruzaPublishProfile publish/base/content/VoruzaPublishStats "
    "publish/base/content/VoruzaPublishTag publish/base/content/VoruzaPublishTeam "
    "publish/base/content/VoruzaPublishUser publish/base/content/VoruzaPublishWorkExperience",
    "color/firstgen/VoruzaTintara color/firstgen/VoruzaTintaraCommon color/firstgen/VoruzaTintaraNavigationController "
    "color/firstgen/VoruzaTintaraNetworkErrorViewController "
    "color/firstgen/VoruzaTintaraPaletteInformationNoColorsViewController "
    "color/firstgen/VoruzaTintaraPaletteTableViewCell color/firstgen/VoruzaTintaraPaletteViewController "
    "color/firstgen/VoruzaTintaraSearchPaletteBaseTableViewController "
    "color/firstgen/VoruzaTintaraSearchPaletteContainerViewController "
    "color/firstgen/VoruzaTintaraSearchPaletteMyThemesMainViewController "
    "color/firstgen/VoruzaTintaraSearchPaletteTableViewCell",
    "brushdata/Asset brushdata/Brush brushdata/ResolverCache brushdata/RibbonBrush brushdata/SVG "
    "brushdata/SampledBrush brushdata/Texture brushdata/VectorBrush",
    "publish/VoruzaPublish publish/VoruzaPublishAccountStore publish/VoruzaPublishComponent "
    "publish/VoruzaPublishExistingWIPsViewController publish/VoruzaPublishReplies publish/VoruzaPublishSharingToggles "
    "publish/VoruzaPublishSpecs publish/VoruzaPublishWIPViewController",
    "engine/gpu/GLAnyTexture engine/gpu/GLGenericSharedTexture engine/gpu/GLProgramBridge engine/gpu/GLRenderContext "
    "engine/gpu/GLRenderContextState engine/gpu/GLTexture",
    "publish/sharemenu/VoruzaPublishShareMenu publish/sharemenu/VoruzaPublishShareMenuActions "
    "publish/sharemenu/VoruzaPublishShareMenuCommands publish/sharemenu/VoruzaPublishShareMenuP2D "
    "publish/sharemenu/VoruzaPublishShareMenuSendToCirrane publish/sharemenu/VoruzaPublishShareMenuSupport",
    "app/drawing/CanvasGestureHandlers app/drawing/EyedropperGestureHandlers app/drawing/GestureController "
    "app/drawing/ImageGestureHandlers app/drawing/PellocContainerView",
    "color/ui/VoruzaColorDesignerMainViewController color/ui/VoruzaColorMyThemesViewController "
    "color/ui/VoruzaColorStoryboard color/ui/VoruzaColorViewController color/ui/VoruzaColorWheelViewController",
    "kit/assets/TWKAsset kit/assets/TWKAssetContext kit/assets/TWKCollectionAsset kit/assets/TWKDocumentAsset "
    "kit/assets/TWKProjectAsset",
    "model/xmp/xmp_sdk/xmpfiles/source/Generic_Handler model/xmp/xmp_sdk/xmpfiles/source/HandlerRegistry "
    "model/xmp/xmp_sdk/xmpfiles/source/Scanner_Handler model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler "
    "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles",
    "publish/viewers/GXProjectInfoView publish/viewers/VoruzaPublishProjectDisplayFooterView "
    "publish/viewers/VoruzaPublishProjectDisplayViewController "
    "publish/viewers/VoruzaPublishProjectDisplayViewDefaultDelegate publish/viewers/VoruzaPublishProjectInfoController",
    "ui/assets/applibrary/VoruzaAppLibraryCells ui/assets/applibrary/VoruzaAppLibraryContainerViewController "
    "ui/assets/applibrary/VoruzaAppLibraryLists ui/assets/applibrary/VoruzaAppLibraryMainViewController "
    "ui/assets/applibrary/VoruzaUXAppLibraryImpl",
    "ui/assets/psd/VoruzaStoragePSDCollectionsViewController ui/assets/psd/VoruzaStoragePSDContainerViewController "
    "ui/assets/psd/VoruzaStoragePSDLayerExplorerViewController "
    "ui/assets/psd/VoruzaStoragePSDMainCollectionViewController ui/assets/psd/VoruzaStoragePSDMainViewController",
    "device/ui/VoruzaDevicePenSettingButton device/ui/VoruzaDevicePenSettingNavigationController "
    "device/ui/VoruzaDevicePenSettingViewController device/ui/VoruzaDevicePenSettingWritingStyleViewController",
    "model/storage/base/VoruzaDCXError model/storage/base/VoruzaErrorFileRows "
    "model/storage/base/VoruzaErrorTranslation model/storage/base/VoruzaStorageErrorUtils",
    "model/storage/library/VoruzaLibraryAnalytics model/storage/library/VoruzaLibraryComposite "
    "model/storage/library/VoruzaLibraryManager model/storage/library/VoruzaLibraryMerger",
    "platform/foundation/files/FileManager platform/foundation/objects/Error platform/foundation/objects/Value "
    "platform/foundation/text/Data",
    "publish/viewers/zoom/GXImagesViewController publish/viewers/zoom/GXZoomableImageTransitionManager "
    "publish/viewers/zoom/GXZoomableImageView publish/viewers/zoom/GXZoomedImageViewController",
    "ui/assets/files/VoruzaAssetBrowserContainerViewController "
    "ui/assets/files/VoruzaFileBrowserContainerViewController ui/assets/files/VoruzaFileBrowserGridViewController "
    "ui/assets/files/VoruzaFileBrowserListViewController",
)


def read_units(root, folder):
    """{unit: [files]}, a unit being the path without its extension, relative to root."""
    units = {}
    for here, dirs, files in os.walk(os.path.join(root, folder)):
        dirs[:] = sorted(d for d in dirs if d not in LEFT_OUT)
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                path = os.path.relpath(os.path.join(here, name), root)
                units.setdefault(os.path.splitext(path)[0], []).append(path)
    return units


def read_edges(root, units):
    edges = {unit: set() for unit in units}
    for unit, files in units.items():
        for path in files:
            with open(os.path.join(root, path), encoding="utf-8") as f:
                for included in INCLUDE.findall(f.read()):
                    target = os.path.splitext(included)[0]
                    if target in units and target != unit:
                        edges[unit].add(target)
    return edges


def cycles(edges):
    """The strongly connected parts of more than one unit, each sorted, largest first."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]
    sys.setrecursionlimit(100000)

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for other in sorted(edges[node]):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            part = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                part.append(other)
                if other == node:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return sorted(found, key=lambda part: (-len(part), part))


def crowded_folders(root, folder, most):
    found = []
    for here, dirs, files in os.walk(os.path.join(root, folder)):
        dirs[:] = sorted(dirs)
        if len(files) > most:
            found.append(f"{os.path.relpath(here, root)} holds {len(files)} files, more than {most}")
    return found


def read_tree(root, folders):
    units = {}
    for folder in folders:
        units.update(read_units(root, folder))
    return cycles(read_edges(root, units))


def breaches(root, folders, largest, allowances, most_files, held=(), parts=None):
    if isinstance(folders, str):
        folders = [folders]
    parts = read_tree(root, folders) if parts is None else parts
    found = []
    held_parts = [set(line.split()) for line in held]
    kept = set()
    for part in parts:
        names = " ".join(part)
        if names in held:
            kept.add(names)
            continue
        wider = [line for line, units in zip(held, held_parts) if set(part) < units]
        if wider:
            kept.update(wider)
            found.append(f"held cycle shrank to {len(part)} units: hold it as: {names}")
            continue
        homes = {os.path.dirname(unit) for unit in part}
        if len(homes) > 1:
            found.append(f"cycle across folders ({len(part)} units): {names}")
            continue
        allowed = allowances.get(homes.pop(), largest)
        if len(part) > allowed:
            found.append(f"cycle of {len(part)} units, more than {allowed}: {names}")
    for line in held:
        if line not in kept:
            found.append(f"held cycle is gone: take it off the list: {line}")
    if most_files is not None:
        for folder in folders:
            found += crowded_folders(root, folder, most_files)
    return found


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("folders", nargs="+")
    parser.add_argument("--largest", type=int, default=3)
    parser.add_argument("--allow", action="append", default=[], metavar="FOLDER=N")
    parser.add_argument("--files", type=int)
    parser.add_argument("--held", action="store_true")
    args = parser.parse_args(argv)
    allowances = {}
    for allowance in args.allow:
        name, _, size = allowance.partition("=")
        allowances[name.rstrip("/")] = int(size)
    parts = read_tree(args.root, args.folders)
    found = breaches(args.root, args.folders, args.largest, allowances, args.files, HELD if args.held else (), parts)
    for line in found:
        print(line)
    if parts:
        print(f"largest cycle: {len(parts[0])} units: {' '.join(parts[0])}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
