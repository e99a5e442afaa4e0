#!/usr/bin/env python3
"""The tree's loopback servers as the window scripts start them, and the program's settings aimed at them. The
window scripts and the developer's signed-in session against them (tools/loopback_session.py) share these."""
import os
import plistlib
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_drawing as drawing  # noqa: E402


class Server:
    """A loopback program as a child, started with its arguments: it prints "port <n>" once it listens on
    127.0.0.1 and serves until its standard input closes."""

    def __init__(self, command, name):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline().split()
        drawing.check(len(line) == 2 and line[0] == "port", f"the {name} server said {line}")
        self.port = int(line[1])

    def url(self, path="/"):
        return f"http://127.0.0.1:{self.port}{path}"

    def stop(self, timeout=30):
        self.process.stdin.close()
        self.process.wait(timeout=timeout)


def aim(configuration, settings):
    """Rewrites the program's settings file with these entries."""
    with open(configuration, "rb") as f:
        values = plistlib.load(f)
    values.update(settings)
    with open(configuration, "wb") as f:
        plistlib.dump(values, f)


def photo_settings(photos):
    """The photo service's hosts: the loopback photo program."""
    return {key: photos.url("/") for key in ("PhotoServiceProductionURL", "PhotoServiceStagingURL",
                                             "PhotoServiceDevelopmentURL")}


def gateway_settings(port):
    """The portfolio network's gateways: the loopback portfolio program on `port`."""
    return {key: f"http://127.0.0.1:{port}/" for key in ("FolivoGatewayProductionURL", "FolivoGatewayStagingURL")}


def market_settings(market):
    return {"MarketProductionURL": market.url("/")}


def extraction_settings(storage, on):
    """The build's PSD layer extraction switch, and the image service the storage program serves under "/api"."""
    return {"PSDLayerExtraction": on, "FallbackImageServiceProductionURL": storage.url("/api")}


def catalogue_settings(port, store_prefix):
    """The app catalogue and the store's lookup at the loopback catalogue program on `port`, with the store links'
    prefix."""
    base = f"http://127.0.0.1:{port}"
    return {"AppLibraryProductionURL": base + "/resources/appLibrary.json",
            "AppLibraryStagingURL": base + "/resources/appLibrary.json",
            "AppStoreLookupURL": base,
            "AppStoreLinkPrefix": store_prefix}
