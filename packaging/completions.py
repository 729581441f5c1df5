#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes bash and zsh completions for sonoglyph-cli from its own --help text.

The help text is the program's one option table, so the completions offer exactly
the options the built program accepts, with the same descriptions.

usage: completions.py PROGRAM BASH_FILE ZSH_FILE
"""
import re
import subprocess
import sys
from dataclasses import dataclass

# "-w, --watermark FILE", "-w,--watermark FILE", "--once"
SPEC = re.compile(r"((?:-\w|--[\w-]+)(?:,\s?(?:-\w|--[\w-]+))*)\s*(.*)")
# "wav, mp3, ogg or aiff (default wav)", "2 or 1 (default 2)": plain values, one of
# them the default. A range ("0 to 500, 100 is unity") is no list.
LISTED = re.compile(r"([\w-]+(?:(?:, | or | )[\w-]+)+) \(default ([\w-]+)\)")


def listed_values(description):
    match = LISTED.fullmatch(description)
    if not match:
        return []
    values = re.split(r", | or | ", match[1])
    return values if match[2] in values and "to" not in values else []


@dataclass
class Option:
    names: list
    argument: str  # empty for a switch
    description: str
    choices: list

    @property
    def kind(self):
        if self.choices:
            return "choice"
        if re.search(r"\bDIR\b", self.argument):
            return "dir"
        if re.search(r"\bFILE\b", self.argument):
            return "file"
        return "value" if self.argument else "switch"


def parse(help_text):
    options = []
    lines = help_text.splitlines()
    for i, line in enumerate(lines):
        stripped = line.strip()
        if not line[:1].isspace() or not stripped.startswith("-"):
            continue
        spec, description = (re.split(r"\s{2,}", stripped, maxsplit=1) + [""])[:2]
        match = SPEC.fullmatch(spec)
        if not match:
            continue
        names = re.findall(r"--?[\w-]+", match[1])
        argument = match[2]
        if not description and i + 1 < len(lines) and not lines[i + 1].strip().startswith("-"):
            description = lines[i + 1].strip()  # a long option's text wraps onto the next line
        description = description.strip()
        options.append(Option(names, argument, description, listed_values(description)))
    if not options:
        sys.exit("completions.py: no options found in the help text")
    return options


def bash(options):
    cases = []
    for o in options:
        action = {
            "file": "_filedir",
            "dir": "_filedir -d",
            "choice": f"COMPREPLY=($(compgen -W '{' '.join(o.choices)}' -- \"$cur\"))",
        }.get(o.kind)
        if action:
            cases.append(f"        {'|'.join(o.names)})\n            {action}\n            return\n            ;;")
    free_values = [n for o in options if o.kind == "value" for n in o.names]
    if free_values:  # a number or a text: nothing to offer
        cases.append(f"        {'|'.join(free_values)})\n            return\n            ;;")
    words = " ".join(n for o in options for n in o.names)
    return f"""# bash completion for sonoglyph-cli, generated from its --help.
_sonoglyph_cli() {{
    local cur prev words cword split
    _init_completion -s || return
    case $prev in
{chr(10).join(cases)}
    esac
    $split && return
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '{words}' -- "$cur"))
        return
    fi
    _filedir
}}
complete -F _sonoglyph_cli sonoglyph-cli
"""


def zsh_text(text):
    """Text inside a single-quoted _arguments spec: its quote, brackets and colons escaped."""
    return text.replace("'", "'\\''").replace("[", "\\[").replace("]", "\\]").replace(":", "\\:")


def zsh(options):
    specs = []
    for o in options:
        label = zsh_text(o.argument.split()[0].lower()) if o.argument else ""
        argument = {
            "file": ":file:_files",
            "dir": ":folder:_files -/",
            "choice": f":{label}:({' '.join(o.choices)})",
            "value": f":{label}: ",
            "switch": "",
        }[o.kind]
        forms = [n + ("=" if n.startswith("--") else "+") if argument else n for n in o.names]
        exclusive = f"'({' '.join(o.names)})'" if len(forms) > 1 else ""
        names = "{" + ",".join(forms) + "}" if len(forms) > 1 else forms[0]
        specs.append(f"  {exclusive}{names}'[{zsh_text(o.description)}]{argument}'")
    specs.append("  '*:audio file:_files'")
    return ("#compdef sonoglyph-cli\n# zsh completion for sonoglyph-cli, generated from its --help.\n"
            "_arguments -s -S \\\n" + " \\\n".join(specs) + "\n")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-1])
    program, bash_file, zsh_file = sys.argv[1:]
    help_text = subprocess.run([program, "--help"], check=True, capture_output=True, text=True).stdout
    options = parse(help_text)
    with open(bash_file, "w") as out:
        out.write(bash(options))
    with open(zsh_file, "w") as out:
        out.write(zsh(options))


if __name__ == "__main__":
    main()
