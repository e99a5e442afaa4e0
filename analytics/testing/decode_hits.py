"""Decodes analytics hit texts with urllib.parse: reads a JSON list of texts, prints a JSON list of objects.
Nested context data ("&c.&a.&b=1&.a&.c") comes back as dotted keys ("c.a.b")."""
import json
import sys
import urllib.parse

texts = json.load(open(sys.argv[1]))
out = []
for text in texts:
    query = text.split("?", 1)[1] if "?" in text else text
    pairs = urllib.parse.parse_qsl(query, keep_blank_values=True, strict_parsing=False)
    stack = []
    decoded = {}
    for key, value in pairs:
        if key.endswith(".") and value == "" and not key.startswith("."):
            stack.append(key[:-1])
            continue
        if key.startswith(".") and value == "":
            if not stack or stack[-1] != key[1:]:
                decoded["!unbalanced"] = key
            else:
                stack.pop()
            continue
        full = ".".join(stack + [key])
        if full in decoded:
            decoded["!repeated"] = full
        decoded[full] = value
    if stack:
        decoded["!unclosed"] = ".".join(stack)
    out.append(decoded)
json.dump(out, sys.stdout)
