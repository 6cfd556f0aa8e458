#!/usr/bin/env python3
"""Writes the menu bar and the accelerator table from the command table res/commands.inc.

    tools/make_command_resources.py res/commands.inc OUTPUT_FOLDER   # writes menu.rc and accelerators.rc

The build runs it whenever the table changes. It refuses (exit status 1, with the row) a table whose
numbers, accelerator places or keys stand twice, or whose menu text after the tab does not name the
command's first key.
"""
import os
import re
import sys

KINDS = {"PLAIN": (False, None), "CTRL": (False, "CONTROL"), "CTRL_VK": (True, "CONTROL"),
         "ALT_VK": (True, "ALT"), "SHIFT_VK": (True, "SHIFT"), "CTRL_SHIFT": (False, "CONTROL, SHIFT"),
         "CTRL_SHIFT_VK": (True, "CONTROL, SHIFT"), "PRESS": (True, None)}
KEY_NAMES = {"VK_UP": "Up", "VK_DOWN": "Down", "VK_LEFT": "Left", "VK_RIGHT": "Right", "VK_RETURN": "Enter",
             "VK_INSERT": "Insert", "VK_NUMPAD0": "Num 0", "VK_PRIOR": "PgUp", "VK_NEXT": "PgDn",
             "VK_HOME": "Home", "VK_END": "End", "VK_DELETE": "Del", "VK_BACK": "Backspace", "VK_TAB": "Tab",
             "VK_ESCAPE": "Esc", "VK_SPACE": "Space"}
KEY_NAMES.update({f"VK_F{n}": f"F{n}" for n in range(1, 25)})
MODIFIER_NAMES = {"CONTROL": "Ctrl+", "ALT": "Alt+", "SHIFT": "Shift+", "CONTROL, SHIFT": "Ctrl+Shift+", None: ""}


class TableError(Exception):
    pass


def calls(text):
    """The top-level macro calls of the table, as (name, [arguments]) in order."""
    text = re.sub(r"//[^\n]*", "", text)
    pos, out = 0, []
    word = re.compile(r"[A-Z_][A-Z0-9_]*")
    while True:
        match = word.search(text, pos)
        if not match:
            return out
        name, pos = match.group(0), match.end()
        if pos < len(text) and text[pos] == "(":
            args, pos = arguments(text, pos)
            out.append((name, args))
        else:
            out.append((name, []))


def arguments(text, pos):
    """The comma-separated arguments of the call whose parenthesis opens at pos, and the position after
    its closing parenthesis. Strings and nested parentheses are kept whole."""
    depth, start, args, i = 0, pos + 1, [], pos
    while i < len(text):
        c = text[i]
        if c == '"':
            i += 1
            while text[i] != '"':
                i += 2 if text[i] == "\\" else 1
        elif c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                args.append(text[start:i].strip())
                return [a for a in args if a or len(args) > 1], i + 1
        elif c == "," and depth == 1:
            args.append(text[start:i].strip())
            start = i + 1
        i += 1
    raise TableError("a call is not closed")


def keys_of(column):
    """KEYS(place, key, ...) as (place, [(kind, key)]); NO_KEYS as (0, [])."""
    if column == "NO_KEYS":
        return 0, []
    found = calls(column)
    if len(found) != 1 or found[0][0] != "KEYS" or not found[0][1]:
        raise TableError(f"not a key list: {column}")
    place, *keys = found[0][1]
    result = []
    for key in keys:
        (kind, args), = calls(key)
        if kind not in KINDS or len(args) != 1:
            raise TableError(f"not a key: {key}")
        virtual, _ = KINDS[kind]
        if not virtual and not re.fullmatch(r"[A-Z0-9]", args[0]):
            raise TableError(f"{kind} takes a letter or digit: {key}")
        if virtual and not args[0].startswith("VK_"):
            raise TableError(f"{kind} takes a virtual-key code: {key}")
        result.append((kind, args[0]))
    return int(place), result


def key_name(kind, key):
    virtual, modifier = KINDS[kind]
    return MODIFIER_NAMES[modifier] + (KEY_NAMES.get(key, key[3:].title()) if virtual else key)


def read_table(text):
    rows = []  # ("popup", text, right) / ("separator",) / ("end",) / ("item", number, text, place, keys)
    for name, args in calls(text):
        if name in ("MENU", "RIGHT_MENU"):
            rows.append(("popup", args[0], name == "RIGHT_MENU"))
        elif name == "END_MENU":
            rows.append(("end",))
        elif name == "SEPARATOR":
            rows.append(("separator",))
        elif name == "ITEM":
            if len(args) != 8:
                raise TableError(f"ITEM takes 8 columns: {args[0] if args else ''}")
            place, keys = keys_of(args[6])
            rows.append(("item", args[0], args[1], place, keys))
        elif name == "RANGE":
            if len(args) != 4:
                raise TableError("RANGE takes 4 columns")
        else:
            raise TableError(f"unknown row {name}")
    return rows


def check(rows):
    numbers, places, accelerators = set(), {}, set()
    for row in rows:
        if row[0] != "item":
            continue
        _, number, text, place, keys = row
        if number in numbers:
            raise TableError(f"{number} stands twice")
        numbers.add(number)
        shown = text[1:-1].split("\\t", 1)
        expected = key_name(*keys[0]) if keys else None
        if (shown[1] if len(shown) == 2 else None) != expected:
            raise TableError(f"{number}: the menu text {text} does not name its first key"
                             + (f" ({expected})" if expected else " (it has none)"))
        accelerated = [k for k in keys if k[0] != "PRESS"]
        if accelerated and place <= 0:
            raise TableError(f"{number}: accelerators need their place in the table")
        if not accelerated and place != 0:
            raise TableError(f"{number}: a place without accelerators")
        if accelerated:
            if place in places:
                raise TableError(f"{number}: place {place} is {places[place]}'s")
            places[place] = number
        for key in keys:
            virtual, modifier = KINDS[key[0]]
            if key[0] == "PRESS":
                continue
            if (key[1], modifier) in accelerators:
                raise TableError(f"{number}: {key_name(*key)} stands twice")
            accelerators.add((key[1], modifier))


def menu_rc(rows):
    out = ["// Generated by tools/make_command_resources.py from res/commands.inc: change that table.",
           "IDM_MAIN MENU", "BEGIN"]
    for row in rows:
        if row[0] == "popup":
            out += [f"    POPUP {row[1]}" + (", HELP" if row[2] else ""), "    BEGIN"]
        elif row[0] == "end":
            out.append("    END")
        elif row[0] == "separator":
            out.append("        MENUITEM SEPARATOR")
        else:
            out.append(f"        MENUITEM {row[2]}, {row[1]}")
    out.append("END")
    return "\n".join(out) + "\n"


def accelerators_rc(rows):
    out = ["// Generated by tools/make_command_resources.py from res/commands.inc: change that table.",
           "// Every entry is a virtual-key entry and its modifiers must match exactly: an entry without",
           "// modifiers does not fire while Ctrl, Shift or Alt is down.",
           "IDA_MAIN ACCELERATORS", "BEGIN"]
    items = sorted((row for row in rows if row[0] == "item" and row[3] > 0), key=lambda row: row[3])
    for _, number, _, _, keys in items:
        for kind, key in keys:
            if kind == "PRESS":
                continue
            virtual, modifier = KINDS[kind]
            event = key if virtual else f'"{key}"'
            options = "VIRTKEY" + (f", {modifier}" if modifier else "")
            out.append(f"    {event}, ({number} + ACCELERATOR_OFFSET), {options}")
    out.append("END")
    return "\n".join(out) + "\n"


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    try:
        rows = read_table(text)
        check(rows)
    except TableError as error:
        print(f"{sys.argv[1]}: {error}", file=sys.stderr)
        return 1
    os.makedirs(sys.argv[2], exist_ok=True)
    write_if_changed(os.path.join(sys.argv[2], "menu.rc"), menu_rc(rows))
    write_if_changed(os.path.join(sys.argv[2], "accelerators.rc"), accelerators_rc(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
