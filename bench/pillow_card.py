#!/usr/bin/python3
"""The same card made by a short Pillow script: the measure the command line is held against.

    pillow_card.py card OUT.png NICKNAME FORUM POSITION QQ SIGNATURE
    pillow_card.py batch LIST.csv FOLDER [FORMAT [PART PARTS]]
        one row after another; FORMAT png (default), bmp or gif; with PART and PARTS, only the
        rows whose number modulo PARTS is PART, so that PARTS processes share a list. A row's
        头像 column names its avatar, relative to the list's folder.
"""
import csv
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = os.path.join(HERE, "..", "assets", "pictures")
FONT = "/usr/share/fonts/truetype/arphic/uming.ttc"
CAPTIONS = ["论坛昵称：", "论坛名称：", "论坛职位：", "联系ＱＱ：", "个性签名："]
COLUMNS = ["论坛昵称", "论坛名称", "论坛职位", "联系QQ", "个性签名"]

background = Image.open(os.path.join(PICTURES, "模版背景1.gif")).convert("RGB")
avatar = Image.open(os.path.join(PICTURES, "默认头像.gif")).convert("RGB").resize((90, 90))
font = ImageFont.truetype(FONT, 12)


def card(lines, path, face=None, kind="PNG"):
    picture = background.copy()
    picture.paste(face or avatar, (12, 32))
    draw = ImageDraw.Draw(picture)
    top = 32
    for caption, line in zip(CAPTIONS, lines):
        if line.strip():
            draw.text((120, top), caption + line, fill=(255, 255, 255), font=font)
            top += 20
    # As a short script saves: neither synced nor renamed into place, unlike the command line's.
    if kind == "GIF":
        picture = picture.quantize(256)
    picture.save(path, kind)


def main():
    if sys.argv[1] == "card":
        card(sys.argv[3:8], sys.argv[2])
    else:
        kind = (sys.argv[4] if len(sys.argv) > 4 else "png").upper()
        part, parts = (int(sys.argv[5]), int(sys.argv[6])) if len(sys.argv) > 6 else (0, 1)
        folder = os.path.dirname(os.path.abspath(sys.argv[2]))
        os.makedirs(sys.argv[3], exist_ok=True)
        with open(sys.argv[2], encoding="utf-8-sig", newline="") as file:
            for number, row in enumerate(csv.DictReader(file), start=2):
                if number % parts != part:
                    continue
                face = None
                if row.get("头像"):
                    face = Image.open(os.path.join(folder, row["头像"])).convert("RGB")
                    face = face.resize((90, 90))
                card([row.get(c, "") for c in COLUMNS],
                     os.path.join(sys.argv[3], "%d.%s" % (number, kind.lower())), face, kind)


main()
