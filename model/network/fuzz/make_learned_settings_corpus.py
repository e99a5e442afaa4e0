#!/usr/bin/env python3
"""Writes the learned settings fuzzer's plistlib seeds: the stored forms, wrong kinds and edge values."""
import os
import plistlib
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), 'learned_settings_corpus')
os.makedirs(out, exist_ok=True)
stored = {
    'VisualLayout': 1, 'lastSortType': 1, 'lastPhotoSortType': 2, 'keyIsShowingDesignLibrary': True,
    'keyLastAssetBrowserDataSourceType': 'VoruzaAssetDataSourcePhotos',
    'keyStorageContainerMoreToolbarButtonLastCalculatedPopoverSize': '{320, 86}',
    'keyStorageContainerHideAllNavigationBarButtons': False, 'keyEnableAllExtensionHacks': True,
    'lastUserSelectedItemGUID': 'GUID-7', 'lastUserSelectedItemIndexPath': [3, 1], 'canExtractAssetLayers': True,
    'keyPSDMultipleLayerSelectionEnabled': True,
}
wrong = {
    'VisualLayout': 'list', 'lastSortType': 1.5, 'lastPhotoSortType': [2], 'keyIsShowingDesignLibrary': 'YES',
    'keyLastAssetBrowserDataSourceType': 5,
    'keyStorageContainerMoreToolbarButtonLastCalculatedPopoverSize': '{1e308, -0.5}',
    'lastUserSelectedItemGUID': b'GUID', 'lastUserSelectedItemIndexPath': [3, 'a', 0],
    'canExtractAssetLayers': {'a': 1}, 'suppressAssetLayerExtractionInstructions': 2 ** 63,
}
for name, values, fmt in [('stored.bplist', stored, plistlib.FMT_BINARY), ('stored.xml', stored, plistlib.FMT_XML),
                          ('wrong-kinds.bplist', wrong, plistlib.FMT_BINARY),
                          ('wrong-kinds.xml', wrong, plistlib.FMT_XML)]:
    with open(os.path.join(out, name), 'wb') as f:
        plistlib.dump(values, f, fmt=fmt)
