"""Reads what ``info`` reports from VRML97 text as the scene library writes it: routes and viewpoints.

Only the top-level scene counts: PROTO and EXTERNPROTO declarations are skipped, since what they
contain exists only in their instances.
"""

import re

# Strings, comments, brackets, and runs of everything else; commas are white space in VRML.
_TOKEN = re.compile(r'"(?:[^"\\]|\\.)*"|#[^\n\r]*|[{}\[\]]|[^\s,{}\[\]"#]+', re.S)


def tokens(text):
    """The VRML tokens of text, comments left out."""
    return [t for t in _TOKEN.findall(text) if not t.startswith("#")]


def _unquote(token):
    return re.sub(r"\\(.)", r"\1", token[1:-1])


def _skip_block(toks, i):
    """Index after the bracketed block that opens at toks[i] ('{' or '[')."""
    opening = toks[i]
    closing = "}" if opening == "{" else "]"
    depth = 0
    while i < len(toks):
        if toks[i] == opening:
            depth += 1
        elif toks[i] == closing:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def _skip_proto(toks, i):
    """Index after a PROTO/EXTERNPROTO declaration starting at toks[i]."""
    kind = toks[i]
    i += 2  # keyword and name
    if i < len(toks) and toks[i] == "[":
        i = _skip_block(toks, i)
    if kind == "PROTO":
        if i < len(toks) and toks[i] == "{":
            i = _skip_block(toks, i)
    elif i < len(toks):  # EXTERNPROTO: one URL string or a list of them
        i = _skip_block(toks, i) if toks[i] == "[" else i + 1
    return i


def routes(text):
    """The top-level ROUTEs: a list of (from node, eventOut, to node, eventIn)."""
    toks = tokens(text)
    found = []
    i = 0
    while i < len(toks):
        t = toks[i]
        if t in ("PROTO", "EXTERNPROTO"):
            i = _skip_proto(toks, i)
            continue
        if t == "ROUTE" and i + 3 < len(toks) and toks[i + 2] == "TO":
            source, target = toks[i + 1], toks[i + 3]
            if "." in source and "." in target:
                found.append((*source.split(".", 1), *target.split(".", 1)))
            i += 4
            continue
        i += 1
    return found


def viewpoints(text):
    """The Viewpoint nodes of the scene, in file order: a list of (DEF name or "", description)."""
    toks = tokens(text)
    found = []
    i = 0
    while i < len(toks):
        t = toks[i]
        if t in ("PROTO", "EXTERNPROTO"):
            i = _skip_proto(toks, i)
            continue
        if t == "Viewpoint" and i + 1 < len(toks) and toks[i + 1] == "{":
            name = toks[i - 1] if i >= 2 and toks[i - 2] == "DEF" else ""
            end = _skip_block(toks, i + 1)
            description = ""
            depth = 0
            for j in range(i + 1, end):
                if toks[j] in ("{", "["):
                    depth += 1
                elif toks[j] in ("}", "]"):
                    depth -= 1
                elif depth == 1 and toks[j] == "description" and j + 1 < end and toks[j + 1].startswith('"'):
                    description = _unquote(toks[j + 1])
            found.append((name, description))
            i = end
            continue
        i += 1
    return found
