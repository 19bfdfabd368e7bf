"""Reads the form resources (*.qzfm): components, their classes and the texts a language file replaces."""
import re

# Properties whose text shows on the screen; string lists are addressed line by line.
TEXT_PROPS = ("Caption", "Hint", "HintWord", "Text")
LIST_PROPS = ("Items", "Lines", "ChildHints", "BeginWords", "FinalWords")

_HEAD = re.compile(r"^\s*(object|inherited)\s+(\w+)\s*:\s*(\w+)\s*$")
_PROP = re.compile(r"^\s*([\w.]+)\s*=\s*(.*)$")


def _string(value):
    """A quoted resource text ('it''s', #13 codes, joined with +) as a Python string, or None."""
    value = value.strip()
    if not value or value[0] not in "'#":
        return None
    out, i = [], 0
    while i < len(value):
        c = value[i]
        if c == "'":
            j = i + 1
            while True:
                k = value.index("'", j)
                if k + 1 < len(value) and value[k + 1] == "'":
                    out.append(value[j:k] + "'")
                    j = k + 2
                    continue
                out.append(value[j:k])
                i = k + 1
                break
        elif c == "#":
            m = re.match(r"#(\d+)", value[i:])
            out.append(chr(int(m.group(1))))
            i += len(m.group(0))
        elif c in " +":
            i += 1
        else:
            return None
    return "".join(out)


class Component:
    def __init__(self, name, cls, inherited):
        self.name, self.cls, self.inherited = name, cls, inherited
        self.props = {}      # name -> text (or list of texts for string lists), texts only
        self.numbers = {}    # plain property values (Left, Width, Visible, ...)
        self.children = []

    def walk(self):
        yield self
        for c in self.children:
            yield from c.walk()


def parse(path):
    """The root component of a resource file."""
    lines = open(path, encoding="utf-8").read().splitlines()
    stack, root, i = [], None, 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.strip():
            continue
        m = _HEAD.match(line)
        if m:
            c = Component(m.group(2), m.group(3), m.group(1) == "inherited")
            if stack:
                stack[-1].children.append(c)
            else:
                root = c
            stack.append(c)
            continue
        if line.strip() == "end":
            stack.pop()
            continue
        m = _PROP.match(line)
        if not m or not stack:
            continue
        name, value = m.group(1), m.group(2).strip()
        if value == "(":
            items = []
            while True:
                item = lines[i].strip()
                i += 1
                last = item.endswith(")")
                if last:
                    item = item[:-1]
                if item:
                    items.append(_string(item))
                if last:
                    break
            stack[-1].props[name.split(".")[0]] = items
        elif value.startswith("[") and not value.endswith("]"):
            while not lines[i - 1].rstrip().endswith("]"):
                i += 1
        else:
            text = _string(value)
            if text is not None:
                stack[-1].props[name] = text
            else:
                stack[-1].numbers[name] = value
    return root
