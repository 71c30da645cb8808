#!/usr/bin/env python3
"""Generate the ZUZ front-panel pictures used by the diagnostic test page.

Every variant is the same drawing of the ZUZ front panel (240x180 px); the
variants differ only in which element is lit or highlighted.  The output is
plain SVG restricted to what nanosvg (wxBitmapBundle::FromSVG) can render:
paths, basic shapes, groups with transforms and linear/radial gradients.
Gradient coordinates are written as percentages: nanosvg treats unitless
bounding-box fractions as pixels.

Usage:  python3 make_front_panel.py [output-folder]
(default output folder: the folder holding this script)
"""
import math
import os
import sys

W, H = 240, 180

# palette
NAVY = '#143250'
TEAL = '#54B4CF'
DIM = '#5E768D'          # unlit icon colour
LIT = '#FFC233'          # lit indicator colour (amber)
LIT_DEEP = '#F59A1B'
GREEN = '#28A05A'
GREEN_L = '#4FD486'
RED = '#D22828'

# layout
TILE_X = (16, 58, 100, 142)      # left edges of the four indicator tiles
TILE_Y, TILE_W, TILE_H = 22, 36, 42
SHOCK = (97, 119)                # shock key centre
ON_OFF = (36, 137)               # on/off key centre
SPEAKER = (156, 123)             # speaker grille centre
SLOT = (193, 60, 7, 60)          # battery slot x, y, w, h (right edge of the housing)


def n(v):
    s = f'{v:.2f}'.rstrip('0').rstrip('.')
    return '0' if s == '-0' else s


# ------------------------------------------------------------------ defs
def defs():
    return f'''<defs>
<linearGradient id="housing" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#FBFCFD"/><stop offset="1" stop-color="#CBD5DE"/></linearGradient>
<linearGradient id="face" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#264762"/><stop offset="1" stop-color="#122A40"/></linearGradient>
<linearGradient id="bezel" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#0A1724"/><stop offset="1" stop-color="#34536F"/></linearGradient>
<linearGradient id="tile" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#1E3A55"/><stop offset="1" stop-color="#172F46"/></linearGradient>
<linearGradient id="tileLit" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#6B5321"/><stop offset="1" stop-color="#3F3824"/></linearGradient>
<radialGradient id="glowAmber" cx="50%" cy="50%" r="50%"><stop offset="0" stop-color="{LIT}" stop-opacity="0.75"/><stop offset="0.55" stop-color="{LIT}" stop-opacity="0.3"/><stop offset="1" stop-color="{LIT}" stop-opacity="0"/></radialGradient>
<radialGradient id="glowRed" cx="50%" cy="50%" r="50%"><stop offset="0" stop-color="#FF7A2E" stop-opacity="0.95"/><stop offset="0.6" stop-color="#FF5A1E" stop-opacity="0.4"/><stop offset="1" stop-color="#FF5A1E" stop-opacity="0"/></radialGradient>
<radialGradient id="glowGreen" cx="50%" cy="50%" r="50%"><stop offset="0" stop-color="{GREEN_L}" stop-opacity="0.85"/><stop offset="0.6" stop-color="{GREEN_L}" stop-opacity="0.3"/><stop offset="1" stop-color="{GREEN_L}" stop-opacity="0"/></radialGradient>
<radialGradient id="shockDim" cx="40%" cy="35%" r="70%"><stop offset="0" stop-color="#7C4E57"/><stop offset="1" stop-color="#4A2933"/></radialGradient>
<radialGradient id="shockLit" cx="40%" cy="35%" r="70%"><stop offset="0" stop-color="#FFB070"/><stop offset="0.45" stop-color="#FF6A30"/><stop offset="1" stop-color="{RED}"/></radialGradient>
<radialGradient id="keyDim" cx="40%" cy="35%" r="70%"><stop offset="0" stop-color="#3A5875"/><stop offset="1" stop-color="#1A3148"/></radialGradient>
<radialGradient id="keyGreen" cx="40%" cy="35%" r="70%"><stop offset="0" stop-color="#7BE3A6"/><stop offset="1" stop-color="{GREEN}"/></radialGradient>
<linearGradient id="battery" x1="0%" y1="0%" x2="100%" y2="0%"><stop offset="0" stop-color="#FFFFFF"/><stop offset="1" stop-color="#C9D3DC"/></linearGradient>
</defs>
'''


# ------------------------------------------------------------------ indicator glyphs
# Each glyph is drawn around (0,0) inside a box of roughly +-14 px, in colour c.
def glyph_pads(c):
    return (f'<circle cx="0" cy="-11" r="4" fill="{c}"/>'
            f'<path d="M-12 15 V1.5 Q-12 -5 -5.5 -5 H5.5 Q12 -5 12 1.5 V15" fill="none" stroke="{c}" stroke-width="2.2" stroke-linejoin="round"/>'
            f'<rect x="-8.5" y="-2" width="6.5" height="8.5" rx="1.6" fill="{c}" transform="rotate(-12 -5.25 2.25)"/>'
            f'<rect x="3" y="4.5" width="6.5" height="8.5" rx="1.6" fill="{c}" transform="rotate(-25 6.25 8.75)"/>')


def glyph_placement(c):
    return (f'<rect x="-9" y="-15" width="14" height="9" rx="2.2" fill="{c}"/>'
            f'<path d="M5 -11 Q10 -11 10 -15.5" fill="none" stroke="{c}" stroke-width="1.6" stroke-linecap="round"/>'
            f'<path d="M-4.2 -3.5 H0.2 V1.5 H4.2 L-2 8 L-8.2 1.5 H-4.2 Z" fill="{c}"/>'
            f'<path d="M-14 15 Q0 8 14 15" fill="none" stroke="{c}" stroke-width="2.4" stroke-linecap="round"/>')


def glyph_clear(c):
    return (f'<circle cx="0" cy="-10.5" r="3.6" fill="{c}"/>'
            f'<path d="M0 -5 V5" stroke="{c}" stroke-width="3.4" stroke-linecap="round"/>'
            f'<path d="M-8 -14 L-3.5 -6 L0 -3.5 L3.5 -6 L8 -14" fill="none" stroke="{c}" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="M-5 15 L0 4.5 L5 15" fill="none" stroke="{c}" stroke-width="2.6" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="M-13 -3 L-10 -1 M-14 3 H-10.5 M13 -3 L10 -1 M14 3 H10.5" stroke="{c}" stroke-width="1.6" stroke-linecap="round"/>')


def glyph_cpr(c):
    # kneeling rescuer, straight arms pushing on the chest of a patient lying on the back
    return (f'<circle cx="-11" cy="10.5" r="3.3" fill="{c}"/>'
            f'<rect x="-7" y="8.5" width="22" height="6" rx="3" fill="{c}"/>'
            f'<circle cx="-3.5" cy="-12" r="3.4" fill="{c}"/>'
            f'<path d="M0 -6.5 L-1 5.5" stroke="{c}" stroke-width="3.2" stroke-linecap="round"/>'
            f'<path d="M0 -6.5 L9 1 L11.5 7" fill="none" stroke="{c}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="M-5 6.2 H3" stroke="{c}" stroke-width="2.6" stroke-linecap="round"/>')


GLYPHS = (glyph_pads, glyph_placement, glyph_clear, glyph_cpr)


def bolt(fill):
    return f'<path d="M3 -14 L-8 2 H-1 L-4 14 L8 -3 H1 L6 -14 Z" fill="{fill}" stroke="{fill}" stroke-width="1" stroke-linejoin="round"/>'


def power_symbol(c):
    r = 5.6
    a0, a1 = math.radians(-55), math.radians(235)
    x0, y0 = r * math.sin(a0), -r * math.cos(a0)
    x1, y1 = r * math.sin(a1), -r * math.cos(a1)
    return (f'<path d="M{n(x0)} {n(y0)} A{n(r)} {n(r)} 0 1 1 {n(x1)} {n(y1)}" fill="none" stroke="{c}" stroke-width="2.2" stroke-linecap="round"/>'
            f'<path d="M0 -7.5 V-1" stroke="{c}" stroke-width="2.2" stroke-linecap="round"/>')


def hand(tip_x, tip_y, angle, mirror=False, scale=1.0):
    """A pointing hand (white glove, navy outline) with the index finger tip at (tip_x, tip_y).
    angle 0 = finger points up; positive angles turn clockwise."""
    m = ' scale(-1 1)' if mirror else ''
    outline = ('M-3.6 4 A3.6 3.6 0 0 1 3.6 4 V13.5 Q4.5 11.5 7 11.5 Q9.7 11.5 9.9 14.5 '
               'Q10.8 12.6 13.2 12.6 Q15.8 12.6 16 15.6 Q16.8 14 18.8 14 Q21.3 14 21.3 17.2 '
               'V26 Q21.3 34 13 34 H3 Q-2.5 34 -5 29.5 L-10.5 21 Q-12 18.2 -9.8 16.8 Q-7.6 15.6 -5.8 18 L-3.6 20.6 Z')
    return (f'<g transform="translate({n(tip_x)} {n(tip_y)}) rotate({n(angle)}){m} scale({n(scale)})">'
            f'<rect x="0" y="32.5" width="22.5" height="8" rx="1.5" fill="{TEAL}" stroke="{NAVY}" stroke-width="1.6" transform="rotate(4 11 36)"/>'
            f'<path d="{outline}" fill="#FFFFFF" stroke="{NAVY}" stroke-width="1.8" stroke-linejoin="round"/>'
            f'<path d="M9.9 14.5 V19 M16 15.6 V20 M3.6 13.5 V18.5" stroke="{NAVY}" stroke-width="1.3" stroke-linecap="round"/>'
            f'</g>\n')


def ripples(cx, cy, r0, color, count=2, gap=6):
    s = ''
    for i in range(count):
        s += (f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(r0 + i * gap)}" fill="none" stroke="{color}" '
              f'stroke-width="{n(2.4 - i * 0.7)}" opacity="{n(0.95 - i * 0.35)}"/>\n')
    return s


# ------------------------------------------------------------------ the panel
def panel(lit=None):
    """lit: None, 'pads', 'placement', 'clear', 'cpr', 'shock', 'shock_now', 'on_off_now', 'beep', 'battery'"""
    s = defs()
    # housing with a soft drop shadow
    s += '<rect x="5.5" y="9" width="196" height="168" rx="22" fill="#0B1E30" opacity="0.16"/>\n'
    s += '<rect x="4" y="6" width="196" height="168" rx="22" fill="url(#housing)" stroke="#7E8E9E" stroke-width="1.5"/>\n'
    # teal accent band along the bottom of the housing
    s += f'<path d="M30 168.5 H174" stroke="{TEAL}" stroke-width="3" stroke-linecap="round"/>\n'
    # battery bay on the right edge
    sx, sy, sw, sh = SLOT
    s += f'<rect x="{sx - 8}" y="{sy - 6}" width="{sw + 9}" height="{sh + 12}" rx="4" fill="#DCE3E9" stroke="#A5B2BF" stroke-width="1"/>\n'
    s += f'<rect x="{sx}" y="{sy}" width="{sw}" height="{sh}" rx="2" fill="#0D1F31"/>\n'
    # face plate
    s += '<rect x="12" y="14" width="171" height="152" rx="14" fill="url(#face)" stroke="#0B1A29" stroke-width="1.2"/>\n'
    s += '<path d="M24 76.5 H171" stroke="#2D4D6B" stroke-width="1.2" stroke-linecap="round"/>\n'

    # indicator tiles
    names = ('pads', 'placement', 'clear', 'cpr')
    for i, x in enumerate(TILE_X):
        cx, cy = x + TILE_W / 2, TILE_Y + TILE_H / 2
        on = (lit == names[i])
        if on:
            s += f'<ellipse cx="{n(cx)}" cy="{n(cy)}" rx="34" ry="36" fill="url(#glowAmber)"/>\n'
        s += (f'<rect x="{x}" y="{TILE_Y}" width="{TILE_W}" height="{TILE_H}" rx="7" '
              f'fill="url(#{"tileLit" if on else "tile"})" stroke="{LIT if on else "#34536F"}" stroke-width="{1.8 if on else 1}"/>\n')
        s += (f'<g transform="translate({n(cx)} {n(cy)}) scale(0.98)">'
              f'{GLYPHS[i](LIT if on else DIM)}</g>\n')
        # small status dot under each tile
        s += (f'<circle cx="{n(cx)}" cy="{TILE_Y + TILE_H + 5}" r="1.6" '
              f'fill="{LIT if on else "#2F4B66"}"/>\n')

    # on/off key
    ox, oy = ON_OFF
    green = (lit == 'on_off_now')
    if green:
        s += f'<circle cx="{ox}" cy="{oy}" r="27" fill="url(#glowGreen)"/>\n'
    s += f'<circle cx="{ox}" cy="{oy}" r="14" fill="url(#bezel)"/>\n'
    s += f'<circle cx="{ox}" cy="{oy}" r="11" fill="url(#{"keyGreen" if green else "keyDim"})" stroke="{"#B9F5D2" if green else "#4B6A88"}" stroke-width="1"/>\n'
    s += f'<g transform="translate({ox} {oy})">{power_symbol("#FFFFFF" if green else "#8CA0B3")}</g>\n'

    # speaker grille
    px, py = SPEAKER
    beep = (lit == 'beep')
    s += f'<circle cx="{px}" cy="{py}" r="17" fill="#22415D" stroke="{LIT if beep else "#34536F"}" stroke-width="{1.6 if beep else 1}"/>\n'
    holes = []
    for row in range(-3, 4):
        for col in range(-3, 4):
            hx = px + col * 4.6 + (2.3 if row % 2 else 0)
            hy = py + row * 4.2
            if (hx - px) ** 2 + (hy - py) ** 2 <= 13.2 ** 2:
                holes.append(f'<circle cx="{n(hx)}" cy="{n(hy)}" r="1.45"/>')
    s += f'<g fill="{"#FFD774" if beep else "#0B1928"}">' + ''.join(holes) + '</g>\n'
    if beep:
        for i, r in enumerate((23, 30, 37)):
            a0, a1 = math.radians(-130), math.radians(-50)
            x0, y0 = px + r * math.cos(a0), py + r * math.sin(a0)
            x1, y1 = px + r * math.cos(a1), py + r * math.sin(a1)
            s += (f'<path d="M{n(x0)} {n(y0)} A{r} {r} 0 0 1 {n(x1)} {n(y1)}" fill="none" stroke="{LIT}" '
                  f'stroke-width="3" stroke-linecap="round" opacity="{n(1 - i * 0.22)}"/>\n')

    # shock key
    kx, ky = SHOCK
    hot = lit in ('shock', 'shock_now')
    if hot:
        s += f'<circle cx="{kx}" cy="{ky}" r="47" fill="url(#glowRed)"/>\n'
        rays = ''
        for k in range(12):
            a = math.radians(k * 30 + 15)
            r1, r2 = 31.5, 38
            rays += (f'M{n(kx + r1 * math.cos(a))} {n(ky + r1 * math.sin(a))} '
                     f'L{n(kx + r2 * math.cos(a))} {n(ky + r2 * math.sin(a))} ')
        s += f'<path d="{rays}" stroke="#FFD046" stroke-width="2.6" stroke-linecap="round"/>\n'
    s += f'<circle cx="{kx}" cy="{ky}" r="28" fill="url(#bezel)"/>\n'
    s += (f'<circle cx="{kx}" cy="{ky}" r="22" fill="url(#{"shockLit" if hot else "shockDim"})" '
          f'stroke="{"#FFD9A0" if hot else "#6E4450"}" stroke-width="1.2"/>\n')
    s += f'<g transform="translate({kx} {ky})">{bolt("#FFFFFF" if hot else "#A9B4BF")}</g>\n'

    # pointing hands
    if lit == 'shock_now':
        s += ripples(kx, ky, 24.5, '#FFFFFF', 1)
        s += hand(kx + 11, ky - 10, 225, mirror=True)
    if lit == 'on_off_now':
        s += ripples(ox, oy, 16.5, GREEN_L, 2, 5.5)
        s += hand(ox + 4, oy - 6, 200, mirror=True)

    # battery being inserted
    if lit == 'battery':
        s += f'<rect x="{sx - 4}" y="{sy - 6}" width="{sw + 8}" height="{sh + 12}" rx="5" fill="url(#glowAmber)"/>\n'
        s += f'<rect x="{sx - 1.5}" y="{sy - 2.5}" width="{sw + 3}" height="{sh + 5}" rx="3" fill="none" stroke="{LIT}" stroke-width="2.5"/>\n'
        bx, by, bw, bh = 199, 66, 34, 48
        s += f'<rect x="{bx - 5}" y="{by + 14}" width="7" height="20" rx="1.5" fill="#8996A3" stroke="{NAVY}" stroke-width="1.2"/>\n'
        s += f'<rect x="{bx}" y="{by}" width="{bw}" height="{bh}" rx="4.5" fill="url(#battery)" stroke="{NAVY}" stroke-width="1.6"/>\n'
        s += f'<rect x="{bx + 26}" y="{by}" width="8" height="{bh}" rx="3" fill="{TEAL}"/>\n'
        s += f'<rect x="{bx + 24}" y="{by}" width="4" height="{bh}" fill="{TEAL}"/>\n'
        s += f'<rect x="{bx}" y="{by}" width="{bw}" height="{bh}" rx="4.5" fill="none" stroke="{NAVY}" stroke-width="1.6"/>\n'
        # arrow on the battery: push it into the slot
        s += (f'<path d="M{bx + 22} {by + 18} H{bx + 14} V{by + 11} L{bx + 3.5} {by + 24} L{bx + 14} {by + 37} V{by + 30} H{bx + 22} Z" '
              f'fill="{LIT}" stroke="{LIT_DEEP}" stroke-width="1.4" stroke-linejoin="round"/>\n')
    return s


VARIANTS = {
    'led_none': None,
    'led_pads': 'pads',
    'led_placement': 'placement',
    'led_clear': 'clear',
    'led_cpr': 'cpr',
    'led_shock': 'shock',
    'led_shock_now': 'shock_now',
    'on_off_now': 'on_off_now',
    'beep': 'beep',
    'insert_bat': 'battery',
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, lit in VARIANTS.items():
        body = panel(lit)
        text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n'
                f'{body}</svg>\n')
        with open(os.path.join(out, name + '.svg'), 'w') as f:
            f.write(text)
        print('wrote', name + '.svg')


if __name__ == '__main__':
    main()
