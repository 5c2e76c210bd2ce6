#!/usr/bin/env bash
# The images this writes are committed, so a build needs no image tools; rerun after editing this script.
set -euo pipefail

cd "$(dirname "$(readlink -f "$0")")"

fonts=/usr/share/fonts/truetype/dejavu
title_font=$fonts/DejaVuSerif-Italic.ttf
icon_font=$fonts/DejaVuSansCondensed-BoldOblique.ttf
for f in "$title_font" "$icon_font"; do
    [[ -r $f ]] || { echo "missing font $f (apt-get install fonts-dejavu-extra)" >&2; exit 1; }
done

# Keeps reruns byte-identical: no timestamps, comments or profiles.
strip=(-strip +set date:create +set date:modify +set date:timestamp
       -define "png:exclude-chunks=date,time,tEXt,zTXt,iTXt")

# --- title.gif ------------------------------------------------------------
# The window crops a few pixels on the right and bottom, so the text block is
# centred on the visible area rather than on the whole canvas.
bg='rgb(153,255,153)'
ink='rgb(0,102,0)'
lines=("Информатика" "8 класс" "Тест 2" "Единицы измерения информации" "Количество информации")
sizes=(34 30 30 30 30)
step=46
visible_dx=-2 visible_dy=-2

args=()
n=${#lines[@]}
for i in "${!lines[@]}"; do
    y=$(( (2 * i - (n - 1)) * step / 2 + visible_dy ))
    args+=(-pointsize "${sizes[i]}" -annotate "$(printf '%+d%+d' "$visible_dx" "$y")" "${lines[i]}")
done

convert -size 699x253 "xc:$bg" -density 72 -units PixelsPerInch \
    -font "$title_font" -fill "$ink" -gravity center "${args[@]}" \
    +dither -depth 8 -type Palette "${strip[@]}" GIF:title.gif

# --- icon<N>.png ----------------------------------------------------------
# Each size is drawn at its own resolution from the same proportions.
icon() {
    local s=$1
    local frame=$((s / 16))
    local cell=$(( (s - 2 * frame) / 7 ))
    local pt=$((s * 15 / 48))
    local stroke=$((s / 16))
    local shadow=$(( s / 48 > 1 ? s / 48 : 1 ))

    # Black on the dark squares; the light ones alternate white and grey by row.
    local draw=()
    for ((r = 0; r < 7; r++)); do
        for ((c = 0; c < 7; c++)); do
            local col
            if (( (r + c) % 2 )); then col='rgb(0,0,0)'
            elif (( r % 2 )); then col='rgb(128,128,128)'
            else col='rgb(255,255,255)'; fi
            draw+=(-fill "$col" -draw "rectangle $((frame + c * cell)),$((frame + r * cell)) $((frame + (c + 1) * cell - 1)),$((frame + (r + 1) * cell - 1))")
        done
    done

    # The lettering is trimmed to its ink and then centred, since the italic
    # slant and the shadow would otherwise pull it to the right.
    convert -size "${s}x${s}" 'xc:rgb(128,0,0)' -density 72 -units PixelsPerInch \
        "${draw[@]}" \
        \( -size "$((s * 2))x${s}" xc:none -font "$icon_font" -pointsize "$pt" -gravity center \
           -fill 'rgb(0,0,0)' -stroke 'rgb(0,0,0)' -strokewidth "$stroke" \
           -annotate "+${shadow}+${shadow}" 'Тест' -annotate +0+0 'Тест' \
           -stroke none -fill 'rgb(255,255,255)' -annotate +0+0 'Тест' \
           -trim +repage \) \
        -gravity center -composite \
        +dither -colors 256 -depth 8 "${strip[@]}" "PNG8:icon${s}.png"
}

for s in 48 64 128 256; do icon "$s"; done

# --- title.bmp, icon.ico (the Win32 window) ---------------------------------
# Plain GDI reads neither GIF nor PNG: the same title picture as a 256-colour BMP, and the icons
# in one .ico, 48 pixels in 256 colours and the larger sizes (256 stored as PNG, as Windows reads it).
convert title.gif -type Palette -compress None "${strip[@]}" BMP3:title.bmp
icotool -c -o icon.ico -b 8 icon48.png -b 8 icon64.png -b 8 icon128.png --raw=icon256.png
