#!/usr/bin/env python3
"""check_entry_frames.py SOURCE_DIR [FILE...]

Fails when a function that libkro exports with C linkage has a local that owns something (a
C++ object with a destructor: a container, a string, a smart pointer, a lock, or a record of
the tree that holds one) alive outside its entry frames at a point where the function jumps
to the host: where it raises an exit itself, takes a work lease that may end the run, or
hands on the exit caught by run_entry or guarded (a local that the release body of that
run_entry names is released there). The jump skips the destructors of such locals; what
lives inside the body handed to run_entry, catch_exit or guarded (or to handle_call and
handle_result and handle_run, the handles' catch_exit) is unwound before it.

A call to a routine of the tree that may raise an exit (itself, or through the routines it
calls, outside a catch_exit that turns the exit into a code) is such a point too: the exit
jumps from down there over the caller's locals.

The check reads the sources without compiling them (comments, literals and preprocessor lines
are dropped, blocks are followed by their braces), so it is cheap. A local is recognised by
its declared type, or by an `auto` initialised with an owning type. Calls are followed by name
to the free functions of the tree (a file's own definition of a name decides, as for records);
member functions are not followed. With FILE arguments, only those files are checked (the
owning records and the raising routines still come from the tree).
"""
import os
import re
import sys

LIBRARY_DIRS = ("core", "utils", "trellio", "kovala", "ocrel", "ruzarezo", "sulvane")
FRAMES = re.compile(r"\b(run_entry|catch_exit|guarded|handle_call|handle_result|handle_run)\s*\(")
STD_OWNING = {
    "vector", "string", "wstring", "basic_string", "unique_ptr", "shared_ptr", "weak_ptr",
    "map", "multimap", "unordered_map", "unordered_multimap", "set", "multiset", "unordered_set",
    "unordered_multiset", "deque", "list", "forward_list", "queue", "priority_queue", "stack",
    "function", "ostringstream", "istringstream", "stringstream", "ofstream", "ifstream",
    "fstream", "lock_guard", "unique_lock", "scoped_lock", "shared_lock", "thread", "jthread",
    "valarray", "regex",
}
# A work lease that a jump leaves behind counts as ended (work_storage.h): its buffer stays with
# the thread for the next lease of its use.
JUMP_SAFE = {"WorkLease"}
# Where a function raises an exit itself; a work lease that cannot be had ends the run too.
RAISES = re.compile(
    r"\b(raise_exit|raise_write_failure|sized_or_exit|dravik_checkAlloc|dravik_f77throw|"
    r"dravik_normalexit|dravik_errorexit|dravik_memoryexit|dravik_invalidtopo|"
    r"dravik_invalidtopoexit|dravik_invalidmetric|dravik_ioerror|dravik_invalidusage)\s*\(")
LEASE = re.compile(r"\bWorkLease\s*<[^;{}]*>\s*\w+\s*\(([^;]*)\)\s*$")
# Frames that hand a caught exit on to the host (a jump) and frames that return it as a code.
JUMPING_FRAMES = re.compile(r"\b(run_entry|guarded)\s*\(")
KEYWORDS = {
    "return", "delete", "goto", "case", "throw", "else", "do", "new", "typedef", "using",
    "co_return", "co_yield", "sizeof", "alignof", "decltype", "operator", "template", "friend",
}


def strip_code(text):
    """Comments, string and character literals and preprocessor lines blanked; newlines kept."""
    text = re.sub(r'extern\s+"C"', "extern_C__", text)
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # A directive, with its continuation lines.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append("\n")
                    i += 2
                    continue
                i += 1
            continue
        if c == "/" and text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if c == "/" and text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j) or " ")
            i = j
            continue
        if c == "R" and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                end = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""' + "\n" * text.count("\n", i, end))
                i = end
                continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            line_start = False
            continue
        out.append(c)
        if c == "\n":
            line_start = True
        elif not c.isspace():
            line_start = False
        i += 1
    return "".join(out)


def template_args(s, i):
    """End of the balanced <...> that starts at s[i], or -1."""
    depth = 0
    for j in range(i, len(s)):
        if s[j] == "<":
            depth += 1
        elif s[j] == ">":
            depth -= 1
            if depth == 0:
                return j + 1
        elif s[j] in ";{}":
            return -1
    return -1


DECL_HEAD = re.compile(
    r"\s*(?:(?:const|constexpr|volatile|typename)\s+)*(?:::)?([A-Za-z_]\w*(?:::[A-Za-z_]\w*)*)")
DECL_NAME = re.compile(r"\s*(?:const\s+)?([&*]*)\s*(?:const\s+)?([A-Za-z_]\w*)\s*([=({\[,:]|$)")


def owning_type(name, owning):
    parts = name.split("::")
    if parts[0] == "std" and len(parts) == 2:
        return parts[1] in STD_OWNING
    return parts[-1] in owning


def declared_owner(chunk, owning):
    """(type, variable) when chunk declares a local of an owning type, else None."""
    s = re.sub(r"^\s*(for|if|while|switch)\s*\(", "", chunk)
    # Static and thread storage is not on the stack a jump leaves.
    if re.search(r"\b(static|thread_local|extern)\b", s.split("=")[0]):
        return None
    m = DECL_HEAD.match(s)
    if not m:
        return None
    type_name = m.group(1)
    if type_name in KEYWORDS:
        return None
    i = m.end()
    rest = s[i:]
    if rest.lstrip().startswith("<"):
        j = template_args(s, i + len(rest) - len(rest.lstrip()))
        if j < 0:
            return None
        i = j
    d = DECL_NAME.match(s, i)
    if not d or d.group(1):
        return None
    var = d.group(2)
    if var in KEYWORDS or var in ("const", "final", "override", "noexcept"):
        return None
    if type_name == "auto":
        init = s[d.end():] if d.group(3) == "=" else ""
        im = re.match(r"\s*(?:::)?([A-Za-z_]\w*(?:::[A-Za-z_]\w*)*)", init)
        if not im:
            return None
        made = im.group(1)
        if re.fullmatch(r"std::make_(unique|shared)", made) or owning_type(made, owning):
            return (made, var)
        return None
    if d.group(3) == ":" and not s.lstrip().startswith(("for", type_name)):
        return None
    if owning_type(type_name, owning):
        return (type_name, var)
    return None


def members_own(body, owning):
    """True when a record body declares a destructor or a member of an owning type."""
    flat, depth = [], 0
    for ch in body:
        if ch == "{":
            depth += 1
            if depth == 1:
                flat.append(";")
        elif ch == "}":
            depth -= 1
        elif depth == 0:
            flat.append(ch)
    for stmt in "".join(flat).split(";"):
        stmt = re.sub(r"^\s*(public|private|protected)\s*:", "", stmt)
        if declared_owner(stmt, owning):
            return True
    return False


class OwningNames:
    """The owning record names as one file sees them: its own definition of a name decides;
    a name it does not define owns when every definition in the tree does (two records of one
    name in two files are common, one a view and the other a container)."""

    def __init__(self, definitions, aliases, path=None):
        self.definitions = definitions  # name -> {path: owns}
        self.aliases = aliases  # names of aliases of owning types
        self.path = path

    def for_file(self, path):
        return OwningNames(self.definitions, self.aliases, path)

    def __contains__(self, name):
        if name in self.aliases:
            return True
        defs = self.definitions.get(name)
        if not defs:
            return False
        if self.path in defs:
            return defs[self.path]
        return all(defs.values())


def owning_records(texts):
    """The tree's classes and aliases that own something: a user-declared destructor, or a
    member (or alias target) of an owning type."""
    records = []  # [name, path, body, owns]
    aliases = {}
    for path, text in texts.items():
        for m in re.finditer(r"\b(class|struct)\s+(\w+)\s*(?:final\s*)?(?::[^;{]*)?\{", text):
            start = m.end()
            depth, j = 1, start
            while j < len(text) and depth:
                if text[j] == "{":
                    depth += 1
                elif text[j] == "}":
                    depth -= 1
                j += 1
            name, body = m.group(2), text[start:j - 1]
            dtor = re.search(r"~" + name + r"\s*\(\s*\)\s*(=\s*default)?", body)
            owns = name not in JUMP_SAFE and bool(dtor) and not dtor.group(1)
            records.append([name, path, body, owns])
        for m in re.finditer(r"\busing\s+(\w+)\s*=\s*([^;]+);", text):
            aliases.setdefault(m.group(1), []).append(m.group(2))
    owning_aliases = set()
    changed = True
    while changed:
        changed = False
        definitions = {}
        for name, path, _, owns in records:
            definitions.setdefault(name, {})[path] = definitions.get(name, {}).get(path, False) or owns
        names = OwningNames(definitions, owning_aliases)
        for r in records:
            if not r[3] and r[0] not in JUMP_SAFE and members_own(r[2], names.for_file(r[1])):
                r[3] = True
                changed = True
        for name, targets in aliases.items():
            if name in owning_aliases:
                continue
            for t in targets:
                m = re.match(r"\s*(?:typename\s+)?(?:::)?([A-Za-z_]\w*(?:::[A-Za-z_]\w*)*)", t)
                if m and owning_type(m.group(1), names):
                    owning_aliases.add(name)
                    changed = True
                    break
    definitions = {}
    for name, path, _, owns in records:
        definitions.setdefault(name, {})[path] = definitions.get(name, {}).get(path, False) or owns
    return OwningNames(definitions, owning_aliases)


CALL = re.compile(r"(?<![\w.>:])(?:(?:dravik|detail)::)*([A-Za-z_]\w*)\s*\(")
LAMBDA = re.compile(r"\bauto\s*&?\s*(\w+)\s*=\s*\[")
CATCHING = re.compile(r"\b(catch_exit|handle_call|handle_result|handle_run)\s*\(")


def without_catching_frames(body):
    """body with the arguments of each catch_exit call blanked: an exit raised there comes
    back as a code."""
    out, i = [], 0
    for m in CATCHING.finditer(body):
        if m.start() < i:
            continue
        out.append(body[i:m.end()])
        depth, j = 1, m.end()
        while j < len(body) and depth:
            depth += {"(": 1, ")": -1}.get(body[j], 0)
            j += 1
        out.append(")")
        i = j
    out.append(body[i:])
    return "".join(out)


def function_definitions(text):
    """(name, body, file-local) of each free function defined at namespace level in a stripped
    text; file-local ones (static, or in an anonymous namespace) are seen from their file only."""
    found = []
    stack = []  # (kind, name, start, file-local)
    chunk_start = 0
    for i, ch in enumerate(text):
        if ch not in "{};":
            continue
        if ch == "{":
            head = " ".join(text[chunk_start:i].split())
            outer = stack[-1][0] if stack else "file"
            hidden = stack[-1][3] if stack else False
            if outer in ("file", "ns", "externC"):
                if head == "extern_C__":
                    stack.append(("externC", None, i, hidden))
                elif re.match(r"(inline\s+)?namespace\b", head):
                    stack.append(("ns", None, i, hidden or head.endswith("namespace")))
                elif FUNCTION_HEAD.search(head) and not re.match(
                        r"(template\b.*)?(class|struct|union|enum)\b", head):
                    # A constructor's initialisers are no name.
                    init = re.search(r"\)\s*:(?!:)", head)
                    named = head[:init.start() + 1] if init else head
                    name = re.search(r"(\w+)\s*\((?:[^()]|\([^()]*\))*\)\s*[^()]*$", named)
                    local = hidden or bool(re.match(r"(\w+\s+)*static\b", head))
                    stack.append(("func", name.group(1) if name else None, i, local))
                else:
                    stack.append(("other", None, i, hidden))
            else:
                stack.append(("other", None, i, hidden))
        elif ch == "}" and stack:
            kind, name, start, local = stack.pop()
            if kind == "func" and name:
                found.append((name, text[start + 1:i], local))
        chunk_start = i + 1
    return found


class RaisingNames:
    """The free functions that may raise an exit, as one file sees them: its own definition of
    a name decides; a name it does not define raises when a definition in the tree does."""

    def __init__(self, definitions, local, path=None):
        self.definitions = definitions  # name -> {path: raises}
        self.local = local  # (name, path) of the file-local definitions
        self.path = path

    def for_file(self, path):
        return RaisingNames(self.definitions, self.local, path)

    def __contains__(self, name):
        defs = self.definitions.get(name)
        if not defs:
            return False
        if self.path in defs:
            return defs[self.path]
        return any(r for p, r in defs.items() if (name, p) not in self.local)

    def called(self, chunk, declared=()):
        """The first routine chunk calls that may raise, or None; the names of locals it
        declares (their constructor arguments look like calls) are no calls."""
        for m in CALL.finditer(chunk):
            name = m.group(1)
            if name not in KEYWORDS and name not in declared and name in self:
                return name
        return None


def raising_routines(texts):
    """The free functions of the tree that raise an exit, directly or through their calls."""
    calls = []  # [name, path, called names]
    definitions = {}
    local = set()
    for path, text in texts.items():
        for name, body, hidden in function_definitions(text):
            if hidden:
                local.add((name, path))
            body = without_catching_frames(body)
            # A routine with a jump point or a catch of its own answers its exits with a code.
            if re.search(r"\bsetjmp\s*\(|\bcatch\s*\(\s*(\.\.\.|const\s+(dravik::)?FatalExit)",
                         body):
                definitions.setdefault(name, {}).setdefault(path, False)
                calls.append((name, path, set()))
                continue
            lease = [m for m in re.finditer(r"\bWorkLease\s*<[^;{}]*>\s*\w+\s*\(([^;]*)\)", body)
                     if "nothrow" not in m.group(1)]
            raises = bool(RAISES.search(body) or lease)
            definitions.setdefault(name, {})
            definitions[name][path] = definitions[name].get(path, False) or raises
            lambdas = set(LAMBDA.findall(body))
            calls.append((name, path, {m.group(1) for m in CALL.finditer(body)} - KEYWORDS - lambdas))
    names = RaisingNames(definitions, local)
    changed = True
    while changed:
        changed = False
        for name, path, called in calls:
            if definitions[name][path]:
                continue
            view = names.for_file(path)
            if any(c in view for c in called if c != name):
                definitions[name][path] = True
                changed = True
    return names


FUNCTION_HEAD = re.compile(r"\)\s*(?:(?:const|noexcept|override|final)\s*)*(?:->\s*[\w:<>*&\s]+)?$")


def check_file(path, text, owning, raising):
    """Findings of one stripped source text: in an exported function, an owning local declared
    outside its entry frames that is alive where the function jumps to the host: where it
    raises an exit itself, or at the end of a run_entry or guarded call (unless a release body
    of that call names it)."""
    findings = []
    line_of = []
    line = 1
    for ch in text:
        line_of.append(line)
        if ch == "\n":
            line += 1
    # Each open block: (kind, exported function record or None, inside an entry frame, start)
    stack = [("file", None, False, 0)]
    last_closed = None
    chunk_start = 0

    def jump(func, released=(), through=None):
        for local in func["alive"]:
            if local["var"] not in released and not local["reported"]:
                local["reported"] = True
                findings.append("%s:%d: %s: local '%s' (%s) lives outside the entry frame%s"
                                % (path, local["line"], func["name"], local["var"], local["type"],
                                   " (%s may raise an exit)" % through if through else ""))

    def inspect(chunk, at, end_of_statement):
        kind, func, framed, _ = stack[-1]
        if func is None or framed:
            return
        if func["pending"] is not None and end_of_statement:
            released = set(re.findall(r"\w+", func["pending"]))
            func["pending"] = None
            jump(func, released)
        found = declared_owner(chunk, owning)
        declared = set(re.findall(r"\b(\w+)\s*[({]", chunk.split("=")[0])) if found else set()
        func["lambdas"].update(LAMBDA.findall(chunk))
        declared |= func["lambdas"]
        if found:
            lead = len(chunk) - len(chunk.lstrip())
            func["alive"].append({"var": found[1], "type": found[0], "line": line_of[at + lead],
                                  "depth": len(stack), "reported": False})
        lease = LEASE.search(chunk)
        if RAISES.search(chunk) or (lease and "nothrow" not in lease.group(1)):
            jump(func)
        elif func["alive"]:
            callee = raising.called(chunk, declared)
            if callee:
                jump(func, through=callee)

    for i, ch in enumerate(text):
        if ch not in "{};":
            continue
        chunk = text[chunk_start:i]
        kind, func, framed, _ = stack[-1]
        if ch == ";":
            inspect(chunk, chunk_start, True)
            last_closed = None
        elif ch == "{":
            body = chunk.strip()
            if kind in ("file", "ns", "externC"):
                head = " ".join(body.split())
                if head == "extern_C__":
                    stack.append(("externC", None, False, i))
                elif re.match(r"(inline\s+)?namespace\b", head):
                    stack.append(("ns", None, False, i))
                elif FUNCTION_HEAD.search(head) and not re.match(
                        r"(template\b.*)?(class|struct|union|enum)\b", head):
                    exported = (kind == "externC" or head.startswith("extern_C__")) and not re.match(
                        r"(extern_C__\s+)?static\b", head)
                    name = re.search(r"(\w+)\s*\((?:[^()]|\([^()]*\))*\)\s*[^()]*$", head)
                    record = None
                    if exported and name:
                        record = {"name": name.group(1), "alive": [], "pending": None,
                                  "lambdas": set()}
                    stack.append(("func", record, False, i))
                elif re.search(r"\b(class|struct|union|enum)\b", head):
                    stack.append(("record", None, False, i))
                else:
                    stack.append(("init", None, False, i))
            elif kind == "record":
                stack.append(("init", None, False, i))
            else:
                inspect(chunk, chunk_start, False)
                release = (last_closed == "jumping frame" and re.fullmatch(
                    r"\s*,\s*\[[^\]]*\]\s*(\([^)]*\))?\s*(mutable\s*)?", chunk))
                if func is None or framed:
                    stack.append(("block", func, framed, i))
                elif release:
                    stack.append(("release", func, True, i))
                elif JUMPING_FRAMES.search(chunk):
                    stack.append(("jumping frame", func, True, i))
                elif FRAMES.search(chunk):
                    stack.append(("frame", func, True, i))
                else:
                    stack.append(("block", func, False, i))
            last_closed = None
        else:
            inspect(chunk, chunk_start, False)
            closed = stack.pop() if len(stack) > 1 else stack[0]
            last_closed = closed[0]
            func = closed[1]
            outer_framed = stack[-1][2] if len(stack) > 0 else False
            if func is not None and not outer_framed:
                if closed[0] == "jumping frame":
                    func["pending"] = ""
                elif closed[0] == "release" and func["pending"] is not None:
                    func["pending"] += text[closed[3]:i]
                    last_closed = "jumping frame"
                func["alive"] = [l for l in func["alive"] if l["depth"] <= len(stack)]
        chunk_start = i + 1
    return findings


def sources(root):
    for d in LIBRARY_DIRS:
        for base, _, files in os.walk(os.path.join(root, d)):
            for f in sorted(files):
                if f.endswith((".cpp", ".cc", ".h", ".hpp")):
                    yield os.path.join(base, f)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[0])
        return 2
    root = argv[1]
    texts = {}
    for path in sources(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            texts[path] = strip_code(f.read())
    extra = argv[2:]
    for path in extra:
        with open(path, encoding="utf-8", errors="replace") as f:
            texts[path] = strip_code(f.read())
    owning = owning_records(texts)
    raising = raising_routines(texts)
    checked = extra or [p for p in texts if p.endswith((".cpp", ".cc"))]
    findings = []
    for path in checked:
        findings += check_file(os.path.relpath(path, root), texts[path], owning.for_file(path),
                               raising.for_file(path))
    for f in findings:
        print(f)
    if findings:
        print("An exit raised while these live jumps over them: declare them inside the body "
              "handed to run_entry (core/foundation/exit.h).")
        return 1
    print("No exported function holds an owning local outside its entry frame (%d files)"
          % len(checked))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
