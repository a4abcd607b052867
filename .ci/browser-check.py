#!/usr/bin/env python3
"""The checks of .ci/browser-test.sh on what headless Chromium made of wendrop-view's pages.

  browser-check.py pixels PAGE.html SCREENSHOT.png PLAIN.txt
      Finds texts of the example board's bulletin in its plain view (PLAIN.txt, one screen row
      a line, one cell a character) and checks their cells in the screenshot: a frame cell, the
      title, and a table row in each of the two row colours.
  browser-check.py dom DUMP.html TITLE TEXT...
      Checks the DOM that Chromium dumped: only the page's own elements, the title unchanged,
      no script ran, and every TEXT in the screen as text.

Only the standard library: the PNG is decoded with zlib. Prints one line a check; exits 1 when
one failed.
"""

import html.parser
import re
import struct
import sys
import zlib

# The VGA text mode's colours that the example bulletin uses, as its @X codes name them.
BLACK = (0x00, 0x00, 0x00)
LIGHT_CYAN = (0x55, 0xFF, 0xFF)  # @X0B
YELLOW = (0xFF, 0xFF, 0x55)  # @X0E
WHITE = (0xFF, 0xFF, 0xFF)  # @X0F
PAGE_BACKGROUND = (0x30, 0x30, 0x30)

failures = 0


def check(description, ok, detail=""):
    global failures
    if ok:
        print(f"ok    {description}")
    else:
        failures += 1
        print(f"FAIL  {description}" + (f": {detail}" if detail else ""))


def read_png(path):
    """The picture as (width, height, rows of (r, g, b) tuples); 8-bit RGB or RGBA only."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is no PNG")
    at, compressed, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        at += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace != 0:
        raise ValueError(f"{path}: depth {depth}, colour type {colour_type}, interlace "
                         f"{interlace}: only 8-bit RGB or RGBA without interlace is read here")
    step = 3 if colour_type == 2 else 4
    stride = width * step
    raw = zlib.decompress(compressed)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = line[x - step] if x >= step else 0
            up = previous[x]
            corner = previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                pa, pb, pc = abs(guess - left), abs(guess - up), abs(guess - corner)
                nearest = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + nearest) & 0xFF
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, step)])
        previous = line
    return width, height, rows


def distance_to_blend(pixel, background, foreground):
    """How far a pixel is from every mix of the two colours, as anti-aliased text makes."""
    direction = [f - b for f, b in zip(foreground, background)]
    length = sum(d * d for d in direction)
    offset = [p - b for p, b in zip(pixel, background)]
    share = max(0.0, min(1.0, sum(o * d for o, d in zip(offset, direction)) / length))
    return sum((o - share * d) ** 2 for o, d in zip(offset, direction)) ** 0.5


def check_cells(picture, grid, description, row, first, last, foreground, background=BLACK):
    """The cells of `row` from column `first` to `last`: background, text in the foreground,
    and no pixel of any other colour."""
    _, _, rows = picture
    margin, row_height, column_width = grid
    top, bottom = margin + row * row_height, margin + (row + 1) * row_height
    left = round(margin + first * column_width)
    right = round(margin + (last + 1) * column_width)
    pixels = [rows[y][x] for y in range(top, bottom) for x in range(left, right)]
    on_background = sum(1 for p in pixels if p == background)
    near_foreground = sum(1 for p in pixels if max(abs(a - b) for a, b in zip(p, foreground)) <= 24)
    strays = [p for p in pixels if distance_to_blend(p, background, foreground) > 40]
    where = f"row {row}, columns {first}-{last}, x {left}-{right - 1}, y {top}-{bottom - 1}"
    check(f"{description} ({where}): background #{bytes(background).hex()}",
          on_background * 2 > len(pixels), f"{on_background} of {len(pixels)} pixels")
    check(f"{description}: text in #{bytes(foreground).hex()}",
          near_foreground >= max(4, len(pixels) // 100), f"{near_foreground} of {len(pixels)} pixels")
    check(f"{description}: no pixel of another colour", not strays,
          f"{len(strays)} such as {['#' + bytes(p).hex() for p in strays[:3]]}")


def find(plain_rows, text):
    for row, line in enumerate(plain_rows):
        column = line.find(text)
        if column >= 0:
            return row, column, column + len(text) - 1
    raise ValueError(f"{text!r} is not in the plain view")


def pixels(page_path, screenshot_path, plain_path):
    page = open(page_path, encoding="utf-8").read()
    margin = int(re.search(r"body\{margin:0;padding:(\d+)px", page).group(1))
    row_height = int(re.search(r"font:\d+px/(\d+)px", page).group(1))
    picture = read_png(screenshot_path)
    width, height, rows = picture
    # Each column is 1ch, the font's advance: the empty screen below the bulletin, 80 columns
    # wide, ends where the page's background starts.
    y = margin + 24 * row_height + row_height // 2
    x = margin
    while x < width and rows[y][x] == BLACK:
        x += 1
    column_width = (x - margin) / 80
    check(f"the screen is 80 columns of {column_width:.2f} px from x {margin} to {x - 1}",
          6 <= column_width <= 14 and rows[y][x] == PAGE_BACKGROUND,
          f"the colour beside it is #{bytes(rows[y][min(x, width - 1)]).hex()}")
    check(f"the page's background #{bytes(PAGE_BACKGROUND).hex()} around the screen",
          rows[margin // 2][margin // 2] == PAGE_BACKGROUND and
          rows[height - 2][width - 2] == PAGE_BACKGROUND)
    grid = (margin, row_height, column_width)

    plain_rows = open(plain_path, encoding="utf-8").read().split("\n")
    frame_row, _, _ = find(plain_rows, "═" * 79)
    check_cells(picture, grid, "a frame cell, ═ in white on black", frame_row, 40, 40, WHITE)
    check_cells(picture, grid, "the whole top frame, white on black", frame_row, 0, 78, WHITE)
    title = find(plain_rows, "The Lighthouse BBS Callers Log For")
    check_cells(picture, grid, "the title, yellow on black", *title, YELLOW)
    first = find(plain_rows, "SYSOP")
    check_cells(picture, grid, "the first row's caller, light cyan on black", *first, LIGHT_CYAN)
    row, _, _ = first
    check_cells(picture, grid, "the whole first row, light cyan on black", row, 1, 78, LIGHT_CYAN)
    second = find(plain_rows, "Jane Doe")
    check_cells(picture, grid, "the second row's caller, white on black", *second, WHITE)
    row, _, _ = second
    check_cells(picture, grid, "the whole second row, white on black", row, 1, 78, WHITE)
    blank = sum(1 for p in (rows[y][x] for y in range(margin + 20 * row_height,
                                                       margin + 25 * row_height)
                            for x in range(margin, margin + 60)) if p != BLACK)
    check("the screen's empty rows are black", blank == 0, f"{blank} other pixels")


class Dom(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.tags, self.attributes, self.title, self.screen = set(), [], "", ""
        self.open = []

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        self.attributes += [(tag, name) for name, _ in attrs]
        if tag not in ("meta",):
            self.open.append(tag)

    def handle_endtag(self, tag):
        while self.open and self.open.pop() != tag:
            pass

    def handle_data(self, data):
        if "title" in self.open:
            self.title += data
        elif "pre" in self.open:
            self.screen += data


def dom(dump_path, title, texts):
    tree = Dom()
    tree.feed(open(dump_path, encoding="utf-8").read())
    page_elements = {"html", "head", "meta", "title", "style", "body", "pre", "span"}
    check("only the page's own elements", tree.tags <= page_elements,
          f"also {sorted(tree.tags - page_elements)}")
    allowed = {("meta", "charset"), ("meta", "http-equiv"), ("meta", "content"),
               ("meta", "name"), ("span", "class")}
    check("only the page's own attributes", set(tree.attributes) <= allowed,
          f"also {sorted(set(tree.attributes) - allowed)}")
    check(f"the title is still {title!r}", tree.title == title, f"it is {tree.title!r}")
    for text in texts:
        check(f"the screen shows {text!r} as text", text in tree.screen)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "pixels":
        pixels(*sys.argv[2:])
    elif len(sys.argv) >= 4 and sys.argv[1] == "dom":
        dom(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        sys.exit(__doc__)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
