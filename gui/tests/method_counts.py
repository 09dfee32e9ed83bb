#!/usr/bin/env python3
"""Counts the member functions that each class or struct declares, and fails when one declares
more than the limit.

    method_counts.py [--limit N] [--allow NAME ...] [--list] [--self-test] DIR...

Scans the C++ headers and sources under each DIR (folders named "tests" or "testing" left out)
and finds every class, struct and union defined there, nested and local ones included; each
is counted on its own (a nested class's functions are not its host's).

What counts as a member function: every function declared in the class body, at any access
level and whether defined in the body or elsewhere: constructors, the destructor, operators,
conversions, static and virtual functions (pure or not), defaulted ones, member templates,
and Qt signals and slots (moc writes the signals' bodies, but they are part of what the class
declares). What does not count: deleted functions (they remove a function, they do not add
one), friend declarations, using-declarations, data members (function pointers and
std::function members included), nested types, and Qt's declaration macros (Q_OBJECT,
Q_PROPERTY(...) and the like). Comments, string and character literals and preprocessor lines
are ignored.

--allow NAME lets the named classes exceed the limit (they are reported, not failed); a name
that no longer exceeds it is reported as one to take off the list. --list prints every class
with its count, largest first. --self-test runs the counter's own cases and exits.
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".cxx")
SKIPPED_FOLDERS = {"tests", "testing"}
CLASS_KEYWORDS = {"class", "struct", "union"}
ACCESS_WORDS = {"public", "private", "protected", "signals", "slots", "Q_SIGNALS", "Q_SLOTS"}
# words followed by a parenthesised argument that is not a parameter list
PAREN_SPECIFIERS = {"decltype", "alignas", "__attribute__", "__declspec", "noexcept", "explicit",
                    "requires", "sizeof", "alignof", "static_assert"}
QT_MACRO = re.compile(r"^Q_[A-Z0-9_]+$")

TOKEN = re.compile(r"""
      (?P<ident>[A-Za-z_]\w*)
    | (?P<number>\.?\d(?:[\w.']|[eEpP][+-])*)
    | (?P<punct>::|->|\.\.\.|[^\s\w])
""", re.VERBOSE)


class Token:
    __slots__ = ("text", "line")

    def __init__(self, text, line):
        self.text = text
        self.line = line

    def __repr__(self):
        return self.text


def strip_code(text):
    """The text with comments, literals and preprocessor lines blanked, newlines kept."""
    out = []
    i = 0
    n = len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            out.append(c)
            i += 1
            at_line_start = True
            continue
        if at_line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if at_line_start and c == "#":
            # a preprocessor line, with its continuations
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append("\n")
                    i += 2
                    continue
                i += 1
            continue
        at_line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', text[i:i + 40])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            closing = ")" + raw.group(1) + '"'
            end = text.find(closing, i + raw.end())
            end = n if end < 0 else end + len(closing)
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
            continue
        if c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():
                # a digit separator (1'000)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def tokenize(text):
    tokens = []
    for line_number, line in enumerate(strip_code(text).split("\n"), start=1):
        for match in TOKEN.finditer(line):
            tokens.append(Token(match.group(0), line_number))
    return tokens


CLOSERS = {"(": ")", "[": "]", "{": "}"}


def skip_group(tokens, i):
    """Index after the bracket group that opens at tokens[i]."""
    stack = [CLOSERS[tokens[i].text]]
    i += 1
    while i < len(tokens) and stack:
        t = tokens[i].text
        if t in CLOSERS:
            stack.append(CLOSERS[t])
        elif t == stack[-1]:
            stack.pop()
        elif t in (")", "]", "}"):
            # an unbalanced closer: give up on this group rather than run past it
            return i
        i += 1
    return i


def skip_angles(tokens, i):
    """Index after the template argument list that opens at tokens[i] ("<")."""
    depth = 0
    while i < len(tokens):
        t = tokens[i].text
        if t in ("(", "[", "{"):
            i = skip_group(tokens, i)
            continue
        if t == "<":
            depth += 1
        elif t == ">":
            depth -= 1
            if depth == 0:
                return i + 1
        elif t in (";", "}", ")"):
            return i
        i += 1
    return i


class ClassCount:
    def __init__(self, name, path, line):
        self.name = name
        self.path = path
        self.line = line
        self.methods = 0

    def __repr__(self):
        return f"{self.name}={self.methods}"


def class_head(tokens, i):
    """For a class keyword at tokens[i]: (name, index of the body's "{") when it starts a class
    definition, else None."""
    if i > 0 and tokens[i - 1].text in ("enum", "<", ",", "friend"):
        return None
    j = i + 1
    name = "<anonymous>"
    while j < len(tokens):
        t = tokens[j].text
        if t == "[":
            j = skip_group(tokens, j)
        elif t in PAREN_SPECIFIERS and j + 1 < len(tokens) and tokens[j + 1].text == "(":
            j = skip_group(tokens, j + 1)
        else:
            break
    while j < len(tokens) and (re.match(r"^[A-Za-z_]\w*$", tokens[j].text) or tokens[j].text == "::"):
        if tokens[j].text == "final":
            j += 1
            break
        if tokens[j].text != "::":
            name = tokens[j].text
        j += 1
        if j < len(tokens) and tokens[j].text == "<":
            j = skip_angles(tokens, j)
    if j < len(tokens) and tokens[j].text == ":":
        j += 1
        while j < len(tokens) and tokens[j].text not in ("{", ";", "(", ")", "="):
            j = skip_angles(tokens, j) if tokens[j].text == "<" else j + 1
    if j < len(tokens) and tokens[j].text == "{":
        return name, j
    return None


def scan(tokens, start, end, path, found):
    """Finds the class definitions in tokens[start:end]."""
    i = start
    while i < end:
        if tokens[i].text in CLASS_KEYWORDS:
            after = count_class(tokens, i, path, found)
            if after is not None:
                i = after
                continue
        i += 1


def count_class(tokens, i, path, found):
    """Records the class whose definition starts at tokens[i] and counts its body; returns the
    index after its closing "}", or None when tokens[i] starts no class definition."""
    head = class_head(tokens, i)
    if not head:
        return None
    name, brace = head
    record = ClassCount(name, path, tokens[i].line)
    found.append(record)
    return parse_body(tokens, brace + 1, path, record, found)


def parse_body(tokens, i, path, record, found):
    """Counts the member functions of the class body that starts at tokens[i]; returns the
    index after its closing "}"."""
    while i < len(tokens) and tokens[i].text != "}":
        t = tokens[i].text
        # access labels: "public:", "public slots:", "signals:", "Q_SIGNALS:"
        j = i
        while j < len(tokens) and tokens[j].text in ACCESS_WORDS:
            j += 1
        if j > i and j < len(tokens) and tokens[j].text == ":":
            i = j + 1
            continue
        if QT_MACRO.match(t):
            i += 1
            if i < len(tokens) and tokens[i].text == "(":
                i = skip_group(tokens, i)
            continue
        if t == ";":
            i += 1
            continue
        i = parse_member(tokens, i, path, record, found)
    return i + 1


def parse_member(tokens, i, path, record, found):
    """Reads one member declaration starting at tokens[i]; returns the index after it."""
    decl = []
    while i < len(tokens):
        t = tokens[i].text
        if t == ";":
            classify(decl, record)
            return i + 1
        if t == "}":
            classify(decl, record)
            return i
        if t in CLASS_KEYWORDS and not has_top_paren(decl):
            after = count_class(tokens, i, path, found)
            if after is not None:
                i = after
                decl.append(Token("<type>", tokens[i - 1].line))
                continue
        if t == "enum":
            # an enumeration (its body holds no functions); a member of its type may follow
            i += 1
            while i < len(tokens) and tokens[i].text not in ("{", ";"):
                i += 1
            if i < len(tokens) and tokens[i].text == "{":
                i = skip_group(tokens, i)
            decl.append(Token("<type>", tokens[i - 1].line))
            continue
        if t == "{":
            if is_function(decl):
                body_end = skip_group(tokens, i)
                scan(tokens, i + 1, body_end - 1, path, found)
                decl.append(Token("{}", tokens[i].line))
                classify(decl, record)
                i = body_end
                if i < len(tokens) and tokens[i].text == ";":
                    i += 1
                return i
            i = skip_group(tokens, i)
            decl.append(Token("{}", tokens[i - 1].line))
            continue
        if t == ":" and is_function(decl) and not decl_has(decl, "="):
            # a constructor's initializer list, then the body
            i = skip_initializers(tokens, i + 1)
            continue
        if t in ("(", "["):
            end = skip_group(tokens, i)
            decl.extend(tokens[i:end])
            i = end
            continue
        decl.append(tokens[i])
        i += 1
    classify(decl, record)
    return i


def skip_initializers(tokens, i):
    """Index of the body's "{" after a constructor's initializer list that starts at tokens[i]."""
    while i < len(tokens):
        while i < len(tokens) and tokens[i].text not in ("(", "{", "<", ";", "}"):
            i += 1
        if i < len(tokens) and tokens[i].text == "<":
            i = skip_angles(tokens, i)
            continue
        if i >= len(tokens) or tokens[i].text in (";", "}"):
            return i
        i = skip_group(tokens, i)
        if i < len(tokens) and tokens[i].text == "...":
            i += 1
        if i < len(tokens) and tokens[i].text == ",":
            i += 1
            continue
        return i
    return i


def decl_has(decl, text):
    return any(t.text == text for t in decl)


def top_level(decl):
    """The tokens of a declaration outside template argument lists, parenthesised specifiers
    and attributes, up to its first "=" (an initializer or "= 0/default/delete")."""
    out = []
    i = 0
    while i < len(decl):
        t = decl[i].text
        if t == "operator":
            out.append(decl[i])
            # the operator's name runs up to its parameter list
            i += 1
            if i < len(decl) and decl[i].text == "(":
                i += 2
            while i < len(decl) and decl[i].text != "(":
                i += 1
            continue
        if t == "<":
            i = skip_angles(decl, i)
            continue
        if t in PAREN_SPECIFIERS and i + 1 < len(decl) and decl[i + 1].text == "(":
            i = skip_group(decl, i + 1)
            continue
        if t == "[":
            i = skip_group(decl, i)
            continue
        if t == "=":
            break
        if t == "template" and i + 1 < len(decl) and decl[i + 1].text == "<":
            i = skip_angles(decl, i + 1)
            continue
        out.append(decl[i])
        i += 1
    return out


def has_top_paren(decl):
    return any(t.text == "(" for t in top_level(decl))


def is_function(decl):
    if not decl:
        return False
    first = decl[0].text
    if first in ("friend", "using", "typedef", "static_assert"):
        return False
    top = top_level(decl)
    if any(t.text == "operator" for t in top):
        return True
    for k, t in enumerate(top):
        if t.text == "(":
            # a function pointer member: type (*name)(params)
            if k + 1 < len(top) and top[k + 1].text in ("*", "&", "^"):
                return False
            return k > 0
    return False


def classify(decl, record):
    if not is_function(decl):
        return
    texts = [t.text for t in decl]
    for k in range(len(texts) - 1):
        if texts[k] == "=" and texts[k + 1] == "delete":
            return
    record.methods += 1


def count_text(text, path="<text>"):
    found = []
    tokens = tokenize(text)
    scan(tokens, 0, len(tokens), path, found)
    return found


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders if d not in SKIPPED_FOLDERS)
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def count_tree(roots):
    found = []
    for root in roots:
        for path in source_files(root):
            with open(path, encoding="utf-8", errors="replace") as f:
                found.extend(count_text(f.read(), path))
    return found


SELF_TEST_CASES = [
    # (name, source, expected {class: methods})
    ("plain members and data", """
        class A : public Base {
        public:
            A(int x);
            ~A() override;
            int value() const { return v_; }
            static A make();
            virtual void run() = 0;
            A& operator=(const A&);
            bool operator<(const A& o) const;
            explicit operator bool() const;
            int operator()(int) const;
        private:
            int v_ = f(3);
            int w_{4};
            std::function<void(int)> callback_;
            void (*raw_)(int) = nullptr;
            std::vector<std::pair<int, int>> pairs_;
            decltype(v_) copy_;
        };""", {"A": 9}),
    ("deleted, defaulted, friends, using", """
        struct B {
            B() = default;
            B(const B&) = delete;
            B& operator=(const B&) = delete;
            friend class C;
            friend bool operator==(const B&, const B&);
            using Base::Base;
            using Alias = int;
            typedef void (*Fn)(int);
            template <typename T> T get(T fallback) const;
            [[nodiscard]] int size() const noexcept(true);
        };""", {"B": 3}),
    ("qt macros, signals and slots", """
        class W : public QWidget {
            Q_OBJECT
            Q_PROPERTY(int value READ value WRITE setValue)
        public:
            explicit W(QWidget* parent = nullptr);
            Q_INVOKABLE int value() const;
        signals:
            void changed(int);
        public slots:
            void setValue(int v);
        private Q_SLOTS:
            void onTimer();
        };""", {"W": 5}),
    ("comments, literals and preprocessor", """
        // class Fake { void a(); void b(); };
        #define MAKE(x) void x();
        class D {
            /* void hidden();
               void hidden2(); */
            const char* text_ = "void notOne(); }";
            char brace_ = '}';
            const char* raw_ = R"x(void raw(); })x";
        #if defined(SOMETHING)
            void counted();
        #endif
            int n_ = 1'000;
        };""", {"D": 1}),
    ("nested, local and enum types", """
        class Outer {
            enum class Mode { A, B };
            enum { Count = 3 } count_;
            struct Inner {
                void one();
                void two() {}
            } inner_;
            class Other;
            void outer() {
                struct Local { int f() { return 1; } };
                auto l = [](int x) { return x; };
            }
            template <class T, class U = void>
            void templ(T);
        };
        void free(struct Outer* o);
        template <class T> struct Tpl final : public std::vector<T> {
            void a();
        };""", {"Outer": 2, "Inner": 2, "Local": 1, "Tpl": 1}),
    ("constructor initializers and trailing returns", """
        class E {
        public:
            E(int a, int b) : a_(a), b_{b}, c_(std::max(a, b)) { init(); }
            auto sum() const -> int { return a_ + b_; }
            template <typename... Ts> E(Ts... ts) : E(ts...) {}
            int a_, b_, c_;
            void init();
        };""", {"E": 4}),
]


def self_test():
    failures = 0
    for name, source, expected in SELF_TEST_CASES:
        got = {c.name: c.methods for c in count_text(source)}
        if got != expected:
            failures += 1
            print(f"FAIL {name}: expected {expected}, got {got}")
    print(f"{len(SELF_TEST_CASES) - failures} of {len(SELF_TEST_CASES)} cases pass")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("roots", nargs="*")
    parser.add_argument("--limit", type=int, default=40)
    parser.add_argument("--allow", nargs="*", default=[])
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    if not args.roots:
        parser.error("name the folders to check")
    for root in args.roots:
        if not os.path.isdir(root):
            print(f"no folder {root}")
            return 2
    found = count_tree(args.roots)
    if args.list:
        for c in sorted(found, key=lambda c: -c.methods):
            print(f"{c.methods:4d} {c.name} ({c.path}:{c.line})")
        return 0
    allowed = set(args.allow)
    failed = False
    over_names = set()
    for c in sorted(found, key=lambda c: -c.methods):
        if c.methods <= args.limit:
            continue
        over_names.add(c.name)
        if c.name in allowed:
            print(f"allowed for now: {c.name} declares {c.methods} member functions ({c.path}:{c.line})")
        else:
            failed = True
            print(f"{c.path}:{c.line}: {c.name} declares {c.methods} member functions, more than {args.limit}")
    for name in sorted(allowed - over_names):
        print(f"{name} no longer declares more than {args.limit} member functions: take it off the allowed list")
    print(f"{len(found)} classes checked")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
