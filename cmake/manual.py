# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds the program's manual, one self-contained HTML page, from the user manual in Markdown.

Usage: manual.py MANUAL SCREENSHOT OUTPUT

The Markdown is converted by Python-Markdown; the screenshot the manual shows is
embedded, so that the page is one file beside the program.
"""
import base64
import html
import sys

import markdown

PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title}</title>
<style>
body {{ font-family: sans-serif; line-height: 1.5; max-width: 52em; margin: 2em auto; padding: 0 1em; }}
img {{ max-width: 100%; }}
table {{ border-collapse: collapse; margin: 1em 0; }}
th, td {{ border: 1px solid #999; padding: 0.3em 0.6em; text-align: left; vertical-align: top; }}
code, pre {{ background: #eee; }}
pre {{ padding: 0.6em; overflow-x: auto; }}
</style>
</head>
<body>
{body}
</body>
</html>
"""


def main(readme_path, screenshot_path, output_path):
    with open(readme_path, encoding="utf-8") as readme:
        text = readme.read()
    # Headings get ids, so that the manual's own links work in the page.
    body = markdown.markdown(text, extensions=["tables", "fenced_code", "toc"])
    with open(screenshot_path, "rb") as screenshot:
        picture = base64.b64encode(screenshot.read()).decode("ascii")
    body = body.replace('src="../data/screenshot.png"', 'src="data:image/png;base64,' + picture + '"')
    page = PAGE.format(title=html.escape("Tarvolin"), body=body)
    with open(output_path, "w", encoding="utf-8") as output:
        output.write(page)


if __name__ == "__main__":
    main(*sys.argv[1:4])
