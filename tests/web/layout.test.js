'use strict';
// The page as it opens, against the record: the window, every control's place, size, caption,
// font, colours, alignment and visibility, the stacking, the tab order, what a screen reader is
// told, and that every caption fits where it is shown.

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  expected, freshPageForEachTest, looks, caption, clickClosingBoxes,
} = require('./page.js');

const Standard = [0, 0, 0];  // the system's colour for control text, in a page's light scheme
const EmbeddedFamily = 'Informatics Sans';  // Liberation Sans, renamed: draws both families

// What a screen reader is told of a control besides its caption.
const Descriptions = {
  Label4: 'число ошибок', Label6: 'номер вопроса', Label8: 'всего вопросов',
  Label11: 'минуты', Label13: 'секунды', Label14: 'оценка',
};

const rgb = (c) => `rgb(${c[0]}, ${c[1]}, ${c[2]})`;

function captionAgrees(look, shown) {
  if (look.name !== 'Label9') return shown === look.caption;
  const [start, end] = expected.authorLine;
  return shown.startsWith(start) && shown.endsWith(end) &&
    shown.slice(start.length, shown.length - end.length).trim().length > 0;
}

let page;
freshPageForEachTest((opened) => { page = opened; });

test('the window: its title, place, size, colour and icon', async () => {
  const window = expected.window;
  // A browser strips the title's leading space.
  assert.equal(await page.title(), window.caption.trimStart());
  const seen = await page.evaluate(() => {
    const form = document.getElementById('Form1');
    const box = form.getBoundingClientRect();
    const icon = document.querySelector('link[rel=icon]').href;
    return {
      box: { left: box.left, top: box.top, width: box.width, height: box.height },
      background: getComputedStyle(form).backgroundColor,
      icon,
    };
  });
  assert.deepEqual(seen.box, window.clientPixels);
  assert.equal(seen.background, rgb(window.background));
  const png = Buffer.from(seen.icon.replace(/^data:image\/png;base64,/, ''), 'base64');
  assert.equal(png.subarray(1, 4).toString(), 'PNG');
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)],
    [window.iconPixels, window.iconPixels]);
});

test('every control as the record gives it', async () => {
  const seen = await looks(page);
  const styles = await page.evaluate(() => {
    const all = {};
    for (const element of document.querySelectorAll('#Form1 [id]')) {
      const text = element.querySelector(':scope > legend, :scope > span') || element;
      const style = getComputedStyle(text);
      all[element.id] = {
        family: style.fontFamily, size: style.fontSize, weight: style.fontWeight,
        italic: style.fontStyle, decoration: style.textDecorationLine, colour: style.color,
        background: getComputedStyle(element).backgroundColor, align: style.textAlign,
      };
    }
    return all;
  });
  for (const look of expected.controls) {
    const name = look.name;
    const control = seen[name];
    assert.ok(control, `${name} is on the page`);
    assert.deepEqual({ left: control.left, top: control.top, width: control.width,
      height: control.height }, look.pixels, `${name} place`);
    assert.equal(control.shown, look.shown, `${name} shown`);
    assert.ok(control.enabled, `${name} enabled`);
    if (look.kind === 'picture') continue;
    assert.ok(captionAgrees(look, control.caption), `${name} caption ${control.caption}`);
    const style = styles[name];
    assert.equal(style.family, `"${EmbeddedFamily}"`, `${name} font`);
    assert.equal(style.size, `${look.font.pixels}px`, `${name} font size`);
    assert.equal(Number(style.weight), look.font.weight, `${name} weight`);
    assert.equal(style.italic, 'normal', `${name} not italic`);
    assert.equal(style.decoration, 'none', `${name} not underlined`);
    assert.equal(style.colour, rgb(look.textColour || Standard), `${name} text colour`);
    assert.equal(style.background, rgb(look.background), `${name} background`);
    if (look.alignment) assert.equal(style.align, look.alignment, `${name} alignment`);
  }
});

test('the text is drawn in the embedded font, whatever the machine has', async () => {
  const session = await page.context().newCDPSession(page);
  await session.send('DOM.enable');
  await session.send('CSS.enable');
  const { root } = await session.send('DOM.getDocument');
  for (const look of expected.controls) {
    if (!look.shown || !look.caption) continue;
    const { nodeId } = await session.send('DOM.querySelector',
      { nodeId: root.nodeId, selector: `#${look.name}` });
    const { fonts } = await session.send('CSS.getPlatformFontsForNode', { nodeId });
    assert.deepEqual([...new Set(fonts.map((f) => f.familyName))], [EmbeddedFamily], look.name);
    assert.ok(fonts.every((f) => f.isCustomFont), `${look.name} from the page`);
  }
});

// The stops of the Tab key in the record's tab order: command buttons, the picture box and the
// options as one stop, of those that can take the focus.
function stopsShown(seen) {
  const stops = [];
  for (const look of [...expected.controls].sort((a, b) => a.tabIndex - b.tabIndex)) {
    if (look.kind === 'label' || look.kind === 'frame' || !seen[look.name].shown) continue;
    const stop = look.kind === 'option' ? 'options' : look.name;
    if (stops[stops.length - 1] !== stop) stops.push(stop);
  }
  return stops;
}

async function focused() {
  return page.evaluate(() => {
    const element = document.activeElement;
    const control = element && element.closest('#Form1 [id]');
    if (!control) return null;
    return control.classList.contains('option') ? 'options' : control.id;
  });
}

// One round of Tab (or Shift+Tab) from the first stop, as many presses as there are stops.
async function round(key, count) {
  const visited = [await focused()];
  for (let i = 1; i < count; ++i) {
    await page.keyboard.press(key);
    visited.push(await focused());
  }
  // The next press leaves the page for the browser's own controls or comes back to the start.
  return visited;
}

test('the focus opens on Command1 and Tab follows the tab order', async () => {
  let stops = stopsShown(await looks(page));
  assert.deepEqual(stops, ['Command1', 'Command2', 'Command3', 'Picture1']);
  assert.equal(await focused(), 'Command1');
  assert.deepEqual(await round('Tab', stops.length), stops);
  assert.deepEqual(await round('Shift+Tab', stops.length), [...stops].reverse());

  await page.focus('#Command1');
  await page.keyboard.press('Space');
  stops = stopsShown(await looks(page));
  assert.deepEqual(stops, ['options', 'Command2', 'Command3', 'Picture1', 'Command4']);
  await page.keyboard.press('Tab');
  assert.deepEqual(await round('Tab', stops.length), stops);
});

test('the arrow keys go through the options in the order they stand, and select them', async () => {
  await clickClosingBoxes(page, 'Command1');
  const seen = await looks(page);
  const rows = ['Option1', 'Option2', 'Option3', 'Option4'].sort((a, b) => seen[a].top - seen[b].top);
  await page.keyboard.press('Tab');
  const order = [];
  for (let i = 0; i < rows.length; ++i) {
    order.push(await page.evaluate(() => document.activeElement.closest('.option').id));
    await page.keyboard.press('ArrowDown');
  }
  const first = rows.indexOf(order[0]);
  assert.deepEqual(order, [...rows.slice(first), ...rows.slice(0, first)]);
  const selected = Object.entries(await looks(page)).filter(([, c]) => c.selected).map(([n]) => n);
  assert.deepEqual(selected, [order[0]], 'the arrow selects where it lands');
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.evaluate(() => document.activeElement.closest('.option').id),
    order[order.length - 1]);
});

test('stacking: the picture over the question area, Label8 over Label6, labels beneath', async () => {
  const top = (x, y) => page.evaluate(([px, py]) => {
    const form = document.getElementById('Form1').getBoundingClientRect();
    const hit = document.elementFromPoint(form.left + px, form.top + py);
    return hit && hit.closest('#Form1 [id]') && hit.closest('#Form1 [id]').id;
  }, [x, y]);
  const seen = await looks(page);
  const place = (name) => {
    const look = expected.controls.find((c) => c.name === name).pixels;
    const container = expected.controls.find((c) => c.name === name).container;
    const origin = container === 'Form1' ? { left: 0, top: 0 }
      : expected.controls.find((c) => c.name === container).pixels;
    return { left: origin.left + look.left, top: origin.top + look.top, width: look.width,
      height: look.height };
  };
  const centre = (r) => [r.left + r.width / 2, r.top + r.height / 2];
  assert.equal(await top(...centre(place('Frame1'))), 'Picture1');
  assert.equal(await top(...centre(place('Label1'))), 'Picture1');
  // Label1's strip above the picture is seen.
  assert.equal(await top(100, 75), 'Label1');

  const layers = await page.evaluate(() => Object.fromEntries(
    [...document.querySelectorAll('#Form1 [id]')].map((e) => [e.id, Number(getComputedStyle(e).zIndex)])));
  for (const { above, below } of expected.stacking) {
    assert.ok(layers[above] > layers[below], `${above} above ${below}`);
    if (seen[above].shown && seen[below].shown) {
      const a = place(above);
      const b = place(below);
      const left = Math.max(a.left, b.left);
      const right = Math.min(a.left + a.width, b.left + b.width);
      const upper = Math.max(a.top, b.top);
      const lower = Math.min(a.top + a.height, b.top + b.height);
      assert.equal(await top((left + right) / 2, (upper + lower) / 2), above, `${above} seen`);
    }
  }
  const overlaps = (a, b) => a.left < b.left + b.width && b.left < a.left + a.width &&
    a.top < b.top + b.height && b.top < a.top + a.height;
  for (const label of expected.controls.filter((c) => c.kind === 'label')) {
    for (const other of expected.controls) {
      if (other.kind === 'label' || other.container !== label.container) continue;
      if (!overlaps(place(label.name), place(other.name))) continue;
      assert.ok(layers[other.name] > layers[label.name], `${other.name} above ${label.name}`);
    }
  }
});

test('the title picture: unscaled at the inner corner, a thin sunken border, its lines as text', async () => {
  const picture = await page.evaluate(() => {
    const img = document.getElementById('Picture1');
    const style = getComputedStyle(img);
    return {
      natural: [img.naturalWidth, img.naturalHeight],
      fit: style.objectFit, position: style.objectPosition,
      borders: ['Top', 'Right', 'Bottom', 'Left'].map((s) => parseFloat(style[`border${s}Width`])),
      colours: ['Top', 'Right', 'Bottom', 'Left'].map((s) => style[`border${s}Color`]),
      alt: img.alt, focusable: img.tabIndex >= 0,
    };
  });
  assert.deepEqual(picture.natural, [expected.title.width, expected.title.height]);
  assert.equal(picture.fit, 'none');
  assert.equal(picture.position, '0px 0px');
  assert.ok(picture.borders.every((w) => w >= 1 && w <= 2), `border ${picture.borders}`);
  const light = (c) => c.match(/\d+/g).slice(0, 3).map(Number).reduce((a, b) => a + b);
  assert.ok(light(picture.colours[0]) < light(picture.colours[2]), 'darker at the top: sunken');
  assert.ok(light(picture.colours[3]) < light(picture.colours[1]), 'darker at the left: sunken');
  assert.equal(picture.alt, expected.title.lines.join('\n'));
  assert.ok(picture.focusable);
  // The picture's own top-left pixel just inside the border.
  const shot = await page.locator('#Picture1').screenshot();
  const { PNG } = require('./png.js');
  const image = PNG.decode(shot);
  const border = picture.borders[0];
  assert.deepEqual(image.pixel(border, border), expected.title.background);
});

test('roles, names and descriptions for a screen reader', async () => {
  const session = await page.context().newCDPSession(page);
  await session.send('DOM.enable');
  await session.send('Accessibility.enable');
  const { root } = await session.send('DOM.getDocument');
  const read = async (selector) => {
    const { nodeId } = await session.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    const { nodes } = await session.send('Accessibility.getPartialAXTree',
      { nodeId, fetchRelatives: false });
    const node = nodes[0];
    return { role: node.role && node.role.value, name: node.name && node.name.value,
      description: node.description ? node.description.value : '' };
  };
  const roles = { label: 'generic', frame: 'group', command: 'button', option: 'radio', picture: 'image' };
  const check = async (look, name) => {
    const node = await read(look.kind === 'option' ? `#${look.name} input` : `#${look.name}`);
    if (look.kind !== 'label') {
      assert.equal(node.role, roles[look.kind], `${look.name} role`);
      // An accessible name has its white space folded; the picture's alt keeps the lines.
      const folded = (text) => text.replace(/\s+/g, ' ').trim();
      if (look.name !== 'Label9') assert.equal(node.name, folded(name), `${look.name} name`);
    }
    assert.equal(node.description, Descriptions[look.name] || '', `${look.name} description`);
  };
  const form = await read('#Form1');
  assert.equal(form.role, 'main');
  assert.equal(form.name.trim(), expected.window.caption.trim());
  for (const look of expected.controls.filter((c) => c.shown)) {
    await check(look, look.kind === 'picture' ? expected.title.lines.join('\n') : look.caption);
  }
  // The options, Command4 and Frame1's caption once the test runs.
  await clickClosingBoxes(page, 'Command1');
  for (const look of expected.controls.filter((c) => c.kind === 'option')) {
    await check(look, await caption(page, look.name));
  }
  await check(expected.controls.find((c) => c.name === 'Command4'),
    expected.controls.find((c) => c.name === 'Command4').caption);
  await check(expected.controls.find((c) => c.name === 'Frame1'), expected.frameCaption);
});

test('every caption fits its control on one line', async () => {
  const cases = [];
  for (const look of expected.controls) {
    if (look.caption && look.name !== 'Label9') cases.push([look.name, look.caption]);
  }
  cases.push(['Label9', await caption(page, 'Label9')]);
  for (const later of expected.longestCaptions) cases.push([later.control, later.caption]);
  for (const question of expected.bank) {
    for (const text of question.optionText) cases.push(['Option1', text]);
  }
  const problems = await page.evaluate((all) => {
    const found = [];
    for (const [id, text] of all) {
      const control = document.getElementById(id);
      const hidden = control.hidden;
      control.hidden = false;
      const holder = control.querySelector(':scope > legend, :scope > span') || control;
      const before = holder.textContent;
      holder.textContent = text;
      const range = document.createRange();
      range.selectNodeContents(holder);
      const lines = new Set([...range.getClientRects()].map((r) => Math.round(r.top)));
      const ink = range.getBoundingClientRect();
      const box = control.getBoundingClientRect();
      const room = control.classList.contains('frame') ? box.width - 20 : box.width;
      if (lines.size !== 1 || ink.width > room || ink.left < box.left - 0.5 ||
          ink.right > box.right + 0.5 || ink.bottom > box.bottom + 0.5) {
        found.push(`${id} ${JSON.stringify(text)}: ${lines.size} lines, ${ink.width} of ${room}`);
      }
      holder.textContent = before;
      control.hidden = hidden;
    }
    return found;
  }, cases);
  assert.deepEqual(problems, []);
});

test('Label1 keeps every question whole, wrapped between words as greedy lines', async () => {
  const problems = await page.evaluate((questions) => {
    const label = document.getElementById('Label1');
    const width = label.getBoundingClientRect().width;
    const probe = document.createElement('span');
    probe.style.cssText = 'position:absolute;white-space:pre;visibility:hidden';
    label.append(probe);
    const measure = (text) => { probe.textContent = text; return probe.getBoundingClientRect().width; };
    const found = [];
    for (const text of questions) {
      label.textContent = text;
      label.append(probe);
      const node = label.firstChild;
      const range = document.createRange();
      // Where each line starts: the characters whose box starts a new top.
      const starts = [0];
      let top = null;
      for (let i = 0; i < text.length; ++i) {
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        const rects = [...range.getClientRects()].filter((r) => r.width > 0);
        if (!rects.length) continue;
        if (top !== null && rects[0].top > top + 1) starts.push(i);
        top = rects[0].top;
      }
      const lines = starts.map((s, k) => text.slice(s, starts[k + 1]));
      if (label.scrollHeight > label.clientHeight) found.push(`cut: ${text}`);
      for (let k = 1; k < lines.length; ++k) {
        if (!/ $/.test(lines[k - 1])) found.push(`word split: ${JSON.stringify(lines[k - 1])}`);
        const next = lines[k].match(/^\S+/)[0];
        if (measure(lines[k - 1] + next) <= width) {
          found.push(`${JSON.stringify(next)} would have fitted after ${JSON.stringify(lines[k - 1])}`);
        }
      }
    }
    label.textContent = '';
    return found;
  }, expected.bank.map((q) => q.questionText));
  assert.deepEqual(problems, []);
});

test('runs of spaces and trailing spaces are shown, not collapsed', async () => {
  const gaps = await page.evaluate(() => {
    const label = document.getElementById('Label10');
    const node = label.firstChild;
    const at = (i) => {
      const range = document.createRange();
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      return range.getBoundingClientRect();
    };
    const text = node.textContent;
    const colon = text.indexOf(':');
    const probe = document.createElement('span');
    probe.style.cssText = 'white-space:pre';
    probe.textContent = ' ';
    label.append(probe);
    const space = probe.getBoundingClientRect().width;
    probe.remove();
    return { gap: at(colon).left - at(colon - 3).right, space };
  });
  // "мин  :  сек": two spaces between "мин" and the colon.
  assert.ok(Math.abs(gaps.gap - 2 * gaps.space) < 0.5, `gap ${gaps.gap}, a space ${gaps.space}`);
});
