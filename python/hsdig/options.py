"""The option string of a session open, with DriverSetup tags added from keywords.

An option string is "Name=value" items separated by ","; its DriverSetup
item runs to the end of the string and holds "Tag:value" entries separated
by ";" (session/DriverSetupParser.h). Tags given as keywords are appended to
the caller's DriverSetup, or make one when there is none. A tag that the
caller's DriverSetup names already, or a value that would change the
grammar (",", ";", "=", ":" at the start, or an empty value), is refused
with ValueError before anything is opened.
"""

import re

LANGUAGES = ("en", "fr", "de", "jp", "ko", "ch")


def _driver_setup_item(options):
    """The DriverSetup value of `options`, or None when it has none."""
    position = 0
    while True:
        comma = options.find(",", position)
        item = options[position:] if comma < 0 else options[position:comma]
        name, equal, _ = item.partition("=")
        if equal and name.strip().lower() == "driversetup":
            return options[position + len(name) + 1:].strip()
        if comma < 0:
            return None
        position = comma + 1


def _tags_of(driver_setup):
    return {entry.partition(":")[0].strip().lower()
            for entry in driver_setup.split(";") if entry.strip()}


def option_string(options="", tags=None):
    """`options` with the DriverSetup tags of the mapping `tags` (tag: value)
    appended; tags whose value is None are left out.

    option_string("", {"Model": "HSD-2"}) == "DriverSetup=Model:HSD-2"
    option_string("Simulate=0", {"Model": "HSD-2", "Language": "fr"})
        == "Simulate=0,DriverSetup=Model:HSD-2;Language:fr" """
    options = options or ""
    entries = []
    for tag, value in (tags or {}).items():
        if value is None:
            continue
        value = str(value).strip()
        if not re.fullmatch(r"[A-Za-z][A-Za-z0-9_]*", tag):
            raise ValueError(f"DriverSetup tag {tag!r} is not a name")
        if not value or re.search(r"[,;=]", value):
            raise ValueError(f"DriverSetup value {value!r} of {tag} may not be empty or hold , ; =")
        entries.append(f"{tag}:{value}")
    if not entries:
        return options
    existing = _driver_setup_item(options)
    if existing is None:
        separator = "," if options.strip() else ""
        return f"{options}{separator}DriverSetup={';'.join(entries)}"
    named = _tags_of(existing)
    for entry in entries:
        tag = entry.partition(":")[0]
        if tag.lower() in named:
            raise ValueError(f"the option string's DriverSetup names {tag} already")
    separator = ";" if existing and not existing.endswith(";") else ""
    return f"{options.rstrip()}{separator}{';'.join(entries)}"
