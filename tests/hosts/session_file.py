#!/usr/bin/env python3
"""Reads and edits a saved Ardour session file where Ardour's Lua cannot: the state block a
VST3 plug-in was given or returned (as Ardour stores it, a VST3 preset chunk in base64 whose
component part begins with the plug-in's own block), and the session range that Ardour's
export renders.

    session_file.py set-state SESSION.ardour PLUGIN_NAME STATE_FILE
        gives the named plug-in the state block, as Ardour will restore it on loading
    session_file.py get-state SESSION.ardour PLUGIN_NAME OUT_FILE
        writes the plug-in's own block, as it returned it when Ardour saved the session
    session_file.py set-range SESSION.ardour START_SECONDS END_SECONDS
        sets the session range, in seconds of the timeline
    session_file.py set-option SESSION.ardour NAME VALUE
        sets one of the session's own options (its Config), as its properties window does"""
import base64
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree

# Ardour 7 stores positions of audio time in superclock ticks, 282240000 a second.
SUPERCLOCKS_PER_SECOND = 282240000


def plugin_chunk(root, name):
    for processor in root.iter("Processor"):
        if processor.get("type") == "vst3" and processor.get("name") == name:
            return processor.find("vst3/chunk")
    sys.exit(f"no VST3 plug-in named {name} in the session")


def component_of(chunk):
    """The component state inside a VST3 preset chunk: its list names each part's place."""
    data = base64.b64decode(chunk.text)
    list_at = struct.unpack_from("<q", data, 40)[0]
    count = struct.unpack_from("<i", data, list_at + 4)[0]
    for entry in range(count):
        kind = data[list_at + 8 + 20 * entry:list_at + 12 + 20 * entry]
        offset, size = struct.unpack_from("<qq", data, list_at + 12 + 20 * entry)
        if kind == b"Comp":
            return data[offset:offset + size]
    sys.exit("the plug-in's chunk holds no component state")


def preset_chunk(class_id, component):
    header = b"VST3" + struct.pack("<i", 1) + class_id.encode() + struct.pack("<q", 48 + len(component))
    return header + component + b"List" + struct.pack("<i", 1) + b"Comp" + struct.pack("<qq", 48, len(component))


def main(command, session, *rest):
    tree = ElementTree.parse(session)
    root = tree.getroot()

    if command == "set-state":
        name, state_file = rest
        chunk = plugin_chunk(root, name)
        class_id = base64.b64decode(chunk.text)[8:40].decode()
        chunk.text = base64.b64encode(preset_chunk(class_id, open(state_file, "rb").read())).decode()
    elif command == "get-state":
        name, out_file = rest
        # The wrapper appends data of its own (bypass, program) after the plug-in's block,
        # whose length its header gives.
        component = component_of(plugin_chunk(root, name))
        length = 8 + struct.unpack_from("<i", component, 4)[0] + 1 if component[:4] == b"VC2!" else len(component)
        open(out_file, "wb").write(component[:length])
        return
    elif command == "set-range":
        start, end = (round(float(seconds) * SUPERCLOCKS_PER_SECOND) for seconds in rest)
        locations = root.find("Locations")
        for old in [l for l in locations if "IsSessionRange" in l.get("flags", "")]:
            locations.remove(old)
        ElementTree.SubElement(locations, "Location", {"id": "999999999", "name": "session", "start": f"a{start}", "end": f"a{end}",
                                                       "flags": "IsSessionRange", "locked": "0", "timestamp": "0", "cue": "0"})
    elif command == "set-option":
        name, value = rest
        option = root.find(f"Config/Option[@name='{name}']")
        if option is None:
            sys.exit(f"the session has no option {name}")
        option.set("value", value)
    else:
        sys.exit(__doc__)

    tree.write(session, encoding="UTF-8", xml_declaration=True)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
