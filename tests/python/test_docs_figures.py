"""The pictures of docs/python.md come out of the docs' own code: scripts/docs-figures runs each
block that a picture follows and writes every picture the page shows, sized for a journal."""

import os
import pathlib
import re
import struct
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
PAGE = ROOT / "docs" / "python.md"
DPI = 200


def png_size(path):
    data = path.read_bytes()[:24]
    assert data.startswith(b"\x89PNG\r\n\x1a\n"), path
    return struct.unpack(">II", data[16:24])


def test_the_docs_code_draws_every_picture_the_page_shows(tmp_path):
    shown = re.findall(r"\]\(images/(python_[^)\s]+\.png)\)", PAGE.read_text(encoding="utf-8"))
    assert len(shown) >= 6
    done = subprocess.run([sys.executable, str(ROOT / "scripts" / "docs-figures"), str(tmp_path)],
                          capture_output=True, text=True, env=dict(os.environ), timeout=240)
    assert done.returncode == 0, done.stderr
    written = [pathlib.Path(line).name for line in done.stdout.split()]
    assert written == shown
    for name in shown:
        width, height = png_size(tmp_path / name)
        # From one journal column (3.5 in) to a page's width, never a strip.
        assert 3.4 * DPI <= width <= 7.2 * DPI, (name, width)
        assert height >= 2.0 * DPI, (name, height)
        assert (ROOT / "docs" / "images" / name).exists(), f"docs/images/{name} not committed"
    # What a block saves for its reader lands in the scratch folder, not in the checkout.
    assert not (ROOT / "ferric_curve.pdf").exists()
