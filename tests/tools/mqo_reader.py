#!/usr/bin/env python3
"""Independent MQO reader for the corpus checks.

Reads an MQO document with its own line and chunk parser (nothing of the converter's
chunk-limit scanning) and says what a SURF file converted from it must hold: the vertex
lines, the face blocks in material order with colour code, bright flag and global vertex
indices, the translucency pairs, or the error number the converter is meant to refuse the
document with. Standard library only.

    mqo_reader.py FILE.mqo     prints per object and per material what the model holds
"""

import fractions
import math
import re
import struct
import sys
from dataclasses import dataclass, field
from decimal import ROUND_HALF_UP, Decimal, InvalidOperation

INT32_MAX = 2**31 - 1
INT32_MIN = -(2**31)

# Error numbers of the converter's failure vocabulary.
ERROR_UNREADABLE = 1
ERROR_BAD_MATERIAL_VALUE = 4

# The material line that stage 1 appends for the faces without a known material.
CATCH_ALL_COLOUR = ("0.000", "0.000", "1.000", "1.000")

# A colour value may hold at most this many characters besides its decimal point.
COLOUR_VALUE_MAX_CHARACTERS = 4

# A binary vertex chunk up to its raw bytes: the header line and the Vector line.
BINARY_VERTEX_START = re.compile(
    rb"(?m)^[ \t]*BVertex[ \t]+(\d+)[ \t]*\{[ \t]*\r?\n"
    rb"[ \t]*Vector[ \t]+(\d+)[ \t]*\[(\d+)\][ \t]*\r?\n")
# What must follow the raw bytes: a line end and the closing brace on a line of its own.
BINARY_VERTEX_END = re.compile(rb"\r?\n[ \t]*\}[ \t]*(\r?\n|$)")
# The line that stands for a decoded binary vertex chunk in the document's lines.
BINARY_VERTEX_PLACEHOLDER = "BVertex#%d"
BYTES_PER_VERTEX = 12

NUMBER_PREFIX = re.compile(r"[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?")
ATTRIBUTE = re.compile(r"([A-Za-z_][A-Za-z_0-9]*)\(")


class Refused(Exception):
    """The document is one that the converter must refuse with this error number."""

    def __init__(self, error_number, reason):
        super().__init__(reason)
        self.error_number = error_number
        self.reason = reason


@dataclass
class Material:
    name: str
    colour_texts: list  # the texts of the col( values, or None without col(
    emission_text: str  # the text of the emi( value, or None without emi(
    colour_code: int = 0
    alpha8: int = 255
    bright: bool = False
    faces: int = 0
    error_number: int = 0  # 1 or 4 when decoding this material must fail
    error_reason: str = ""

    @property
    def translucent(self):
        return self.alpha8 < 255


@dataclass
class Face:
    indices: list  # global vertex indices, in the order of V(...)
    material: int  # the M(n) value, or -1 without M(...)


@dataclass
class MqoObject:
    name: str
    declared_vertices: int = 0
    vertices: list = field(default_factory=list)  # SURF coordinate texts (x, y, z)
    declared_faces: int = 0
    faces: list = field(default_factory=list)


@dataclass
class Model:
    materials: list
    objects: list

    @property
    def vertex_count(self):
        return sum(len(o.vertices) for o in self.objects)

    @property
    def face_count(self):
        return sum(len(o.faces) for o in self.objects)

    @property
    def declared_face_count(self):
        return min(INT32_MAX, sum(o.declared_faces for o in self.objects))


@dataclass
class SurfFace:
    colour_code: int
    bright: bool
    indices: list


@dataclass
class ExpectedSurf:
    vertices: list  # (x, y, z) texts as "%.3f" writes them
    faces: list  # SurfFace in SURF order
    pairs: list  # (face number, translucency value)
    has_translucency_section: bool


# ----------------------------------------------------------------------------- numbers


def decimal_prefix(text):
    """The decimal value of the longest number prefix of text; 0 without one."""
    m = NUMBER_PREFIX.match(text)
    if not m:
        return Decimal(0)
    try:
        return Decimal(m.group(0))
    except InvalidOperation:
        return Decimal(0)


def thousandths(value):
    """Value in thousandths, rounded half away from zero, held at the 32-bit limits."""
    n = int((value * 1000).quantize(Decimal(1), rounding=ROUND_HALF_UP))
    return max(INT32_MIN, min(INT32_MAX, n))


def coordinate_text(token):
    n = thousandths(decimal_prefix(token))
    sign = "-" if n < 0 else ""
    return "%s%d.%03d" % (sign, abs(n) // 1000, abs(n) % 1000)


def eight_bit(n):
    """A colour value of n thousandths on the 0..255 scale: n * 0.255 biased by 5/9 away
    from zero, truncated toward zero (exact rational arithmetic)."""
    x = fractions.Fraction(n * 255, 1000)
    bias = fractions.Fraction(5, 9)
    x = x + bias if x >= 0 else x - bias
    return int(x)  # int() of a Fraction truncates toward zero


def five_bit(v):
    for _ in range(3):
        v = int(v / 2) if v >= 0 else -((-v) // 2)
    return v


# ----------------------------------------------------------------------------- lines


def decode_binary_vertices(data):
    """The document with each binary vertex chunk replaced by a placeholder line, and the
    vertices of each chunk as the text numbers ("%.4f") that its text form would carry."""
    chunks = []
    out = bytearray()
    at = 0
    while True:
        m = BINARY_VERTEX_START.search(data, at)
        if not m:
            break
        header, vector, size = (int(g) for g in m.groups())
        if header != vector or size != BYTES_PER_VERTEX * header:
            raise Refused(ERROR_UNREADABLE, "binary vertex chunk: counts %d, %d and %d bytes"
                          % (header, vector, size))
        raw = data[m.end():m.end() + size]
        if len(raw) != size:
            raise Refused(ERROR_UNREADABLE, "document ends inside binary vertices")
        end = BINARY_VERTEX_END.match(data, m.end() + size)
        if not end:
            raise Refused(ERROR_UNREADABLE, "binary vertex chunk without its closing line")
        values = struct.unpack("<%df" % (3 * header), raw)
        if not all(math.isfinite(v) for v in values):
            raise Refused(ERROR_UNREADABLE, "binary vertex that is not a finite number")
        texts = ["%.4f" % v for v in values]
        chunks.append([tuple(texts[k:k + 3]) for k in range(0, len(texts), 3)])
        out += data[at:m.start()]
        out += (BINARY_VERTEX_PLACEHOLDER % (len(chunks) - 1)).encode() + b"\n"
        at = end.end()
    out += data[at:]
    return bytes(out), chunks


def split_lines(data):
    """Lines of the document as latin-1 text, without their line ends."""
    text = data.decode("latin-1")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return [line[:-1] if line.endswith("\r") else line for line in lines]


def opens_chunk(line):
    return line.rstrip().endswith("{")


def closes_chunk(line):
    return line.strip() == "}"


def skip_chunk(lines, i):
    """Index after the chunk whose header is lines[i] (nested chunks included)."""
    depth = 1
    i += 1
    while i < len(lines) and depth > 0:
        stripped = lines[i].strip()
        if stripped == "}":
            depth -= 1
        elif opens_chunk(stripped):
            depth += 1
        i += 1
    return i


def header_count(line):
    fields = line.split()
    try:
        return int(fields[1])
    except (IndexError, ValueError):
        return 0


# ----------------------------------------------------------------------------- materials


def attribute_arguments(line, start):
    """Attributes name(...) of a material line from position start, quotes respected."""
    attributes = []
    i = start
    while i < len(line):
        m = ATTRIBUTE.match(line, i)
        if not m:
            if line[i] == '"':
                j = line.find('"', i + 1)
                i = len(line) if j < 0 else j + 1
            else:
                i += 1
            continue
        j = m.end()
        in_quotes = False
        while j < len(line) and (in_quotes or line[j] != ")"):
            if line[j] == '"':
                in_quotes = not in_quotes
            j += 1
        attributes.append((m.group(1), line[m.end():j]))
        i = j + 1
    return attributes


def parse_material(line):
    line = line.strip()
    name = ""
    start = 0
    if line.startswith('"'):
        end = line.find('"', 1)
        name = line[1:end] if end > 0 else line[1:]
        start = end + 1 if end > 0 else len(line)
    colour = None
    emission = None
    for key, args in attribute_arguments(line, start):
        if key == "col" and colour is None:
            colour = args.split()
        elif key == "emi" and emission is None:
            emission = args.strip()
    return Material(name, colour, emission)


def decode_material(m):
    """Colour code, alpha, bright flag, or the error its colour values must give."""
    if m.colour_texts is None:
        m.colour_code, m.alpha8 = 32767, 255
    else:
        components = []
        for t in m.colour_texts:
            if len(t.replace(".", "", 1)) > COLOUR_VALUE_MAX_CHARACTERS:
                m.error_number = ERROR_BAD_MATERIAL_VALUE
                m.error_reason = "colour value %r" % t
                return
            v = eight_bit(thousandths(decimal_prefix(t)))
            if v > 255:
                m.error_number = ERROR_UNREADABLE
                m.error_reason = "colour value %r above 1" % t
                return
            components.append(v)
        alpha = components[-1] if components else 255
        rgb = [five_bit(v) for v in components[:-1][:3]]
        rgb += [0] * (3 - len(rgb))
        red, green, blue = rgb
        m.colour_code = green * 1024 + red * 32 + blue
        m.alpha8 = alpha
    m.bright = m.emission_text is not None and decimal_prefix(m.emission_text) != 0


# ----------------------------------------------------------------------------- objects


def parse_face_line(line, offset):
    m = re.search(r"V\(([^)]*)\)", line)
    if not m:
        return None
    indices = [offset + int(decimal_prefix(t)) for t in m.group(1).split()]
    material = -1
    for key, args in attribute_arguments(line, m.end()):
        if key == "M":
            material = int(decimal_prefix(args.strip()))
            break
    return Face(indices, material)


def parse_object(lines, i, name, vertex_offset, binary_chunks):
    obj = MqoObject(name)
    i += 1
    while i < len(lines):
        stripped = lines[i].strip()
        keyword = stripped.split(" ", 1)[0] if stripped else ""
        if stripped == "}":
            return obj, i + 1
        if keyword.startswith("BVertex#"):
            chunk = binary_chunks[int(keyword[len("BVertex#"):])]
            obj.declared_vertices = len(chunk)
            obj.vertices = [tuple(coordinate_text(t) for t in v) for v in chunk]
            i += 1
            continue
        if keyword == "vertex" and opens_chunk(stripped):
            obj.declared_vertices = header_count(stripped)
            i += 1
            while i < len(lines) and not closes_chunk(lines[i]):
                fields = lines[i].split()
                if fields:
                    obj.vertices.append(tuple(coordinate_text(f) for f in fields[:3]))
                i += 1
            i += 1
            continue
        if keyword == "face" and opens_chunk(stripped):
            obj.declared_faces = header_count(stripped)
            i += 1
            while i < len(lines) and not closes_chunk(lines[i]):
                face = parse_face_line(lines[i], vertex_offset)
                if face is not None:
                    obj.faces.append(face)
                i += 1
            i += 1
            continue
        if opens_chunk(stripped):
            i = skip_chunk(lines, i)
            continue
        i += 1
    raise Refused(ERROR_UNREADABLE, "document ends inside object %s" % name)


def face_list_ends_line(line):
    """Whether the line's index list closes at its last character."""
    m = re.search(r"V\(([^)]*)\)", line)
    return m is not None and m.end() == len(line)


def parse_faces_outside_objects(lines, i, offset, last_line_unended):
    """A face chunk outside any object, read as stage 1 reads one: its "face N" line, with or
    without "{", then face lines up to a "}" line, the Eof line or the document's end. Its
    faces follow every vertex before them, as a next object's would. When the document ends
    right after the index list of its last line, without a line end, that face is never
    given: its line is never read to its end."""
    chunk = MqoObject("(faces outside any object)")
    chunk.declared_faces = header_count(lines[i].strip())
    i += 1
    while i < len(lines) and not closes_chunk(lines[i]) and lines[i].strip() != "Eof":
        face = parse_face_line(lines[i], offset)
        never_ended = last_line_unended and i == len(lines) - 1 and face_list_ends_line(lines[i])
        if face is not None and not never_ended:
            chunk.faces.append(face)
        i += 1
    if i < len(lines) and closes_chunk(lines[i]):
        i += 1
    return chunk, i


def read_model(data):
    """The model of an MQO document, or Refused. The lines after the Eof line are read on as
    those before it."""
    data, binary_chunks = decode_binary_vertices(data)
    last_line_unended = not data.endswith(b"\n") and not data.endswith(b"\r")
    lines = split_lines(data)
    if not lines or not lines[0].startswith("Metasequoia Document"):
        raise Refused(ERROR_UNREADABLE, "no Metasequoia header")
    materials = None
    objects = []
    seen_eof = False
    i = 1
    while i < len(lines):
        stripped = lines[i].strip()
        keyword = stripped.split(" ", 1)[0] if stripped else ""
        if stripped == "Eof":
            seen_eof = True
            i += 1
            continue
        if keyword == "Material" and materials is None and opens_chunk(stripped):
            end = skip_chunk(lines, i)
            # Only a line with a double quote is a material (a blank line or one without a
            # name is none), as many as the header declares, up to the chunk's "}"; a
            # negative count, like one above the materials there are, takes them all.
            named = [line for line in lines[i + 1 : end - 1] if '"' in line]
            count = header_count(stripped)
            materials = [parse_material(line) for line in (named if count < 0 else named[:count])]
            i = end
            continue
        if keyword == "Object":
            name = stripped[len("Object") :].strip().rstrip("{").strip()
            offset = sum(len(o.vertices) for o in objects)
            obj, i = parse_object(lines, i, name, offset, binary_chunks)
            objects.append(obj)
            continue
        if keyword == "face":
            offset = sum(len(o.vertices) for o in objects)
            chunk, i = parse_faces_outside_objects(lines, i, offset, last_line_unended)
            objects.append(chunk)
            continue
        if opens_chunk(stripped):
            i = skip_chunk(lines, i)
            continue
        i += 1
    if not seen_eof:
        raise Refused(ERROR_UNREADABLE, "no Eof line")
    if not objects:
        raise Refused(ERROR_UNREADABLE, "no object")
    if sum(o.declared_vertices for o in objects) <= 0:
        raise Refused(ERROR_UNREADABLE, "no vertex")
    materials = materials or []
    for m in materials:
        decode_material(m)
    return Model(materials, objects)


# ----------------------------------------------------------------------------- SURF


def expected_surf(model):
    """The SURF contents the converter must write for the model, or Refused (stage 2)."""
    catch_all = Material("catch-all", list(CATCH_ALL_COLOUR), "0.000")
    decode_material(catch_all)
    passes = model.materials + [catch_all]
    all_faces = [f for o in model.objects for f in o.faces]
    material_count = len(model.materials)
    total = model.declared_face_count
    vertices = [v for o in model.objects for v in o.vertices]
    faces, pairs = [], []
    translucency_section = False
    taken = [False] * len(all_faces)
    for number, m in enumerate(passes):
        if len(faces) == total:
            break
        if m.error_number:
            raise Refused(m.error_number, "material %d: %s" % (number + 1, m.error_reason))
        if m.translucent:
            translucency_section = True
        last = number == material_count
        for k, f in enumerate(all_faces):
            if taken[k]:
                continue
            if last or f.material == number:
                taken[k] = True
                if m.translucent:
                    pairs.append((len(faces), 255 - m.alpha8))
                faces.append(SurfFace(m.colour_code, m.bright, f.indices))
                m.faces += 1
    return ExpectedSurf(vertices, faces, pairs, translucency_section)


def describe(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        model = read_model(data)
    except Refused as r:
        print("%s: refused, error %d (%s)" % (path, r.error_number, r.reason))
        return
    for o in model.objects:
        print("object %s: %d vertices, %d faces (declared %d, %d)" % (
            o.name, len(o.vertices), len(o.faces), o.declared_vertices, o.declared_faces))
    counts = [0] * (len(model.materials) + 1)
    for o in model.objects:
        for f in o.faces:
            counts[f.material if 0 <= f.material < len(model.materials) else -1] += 1
    for number, m in enumerate(model.materials):
        flags = []
        if m.error_number:
            flags.append("error %d" % m.error_number)
        else:
            if m.translucent:
                flags.append("translucent %d" % (255 - m.alpha8))
            if m.bright:
                flags.append("emissive")
        print("material %d %s: %d faces, col(%s), colour code %d %s" % (
            number + 1, m.name, counts[number], " ".join(m.colour_texts or ["-"]),
            m.colour_code, " ".join(flags)))
    print("no material: %d faces" % counts[-1])


if __name__ == "__main__":
    for argument in sys.argv[1:]:
        describe(argument)
