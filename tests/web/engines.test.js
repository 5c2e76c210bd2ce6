'use strict';
// The page in Firefox ESR and in WebKitGTK (ENGINE, engines.js) as in Chromium: the window's
// places and colours, the one column of a narrow page, the boxes, the keyboard, presses right
// after a box's OK, and a whole test to its grade and its end. Screenshots stay in SCREENSHOTS.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { PNG } = require('./png.js');
const { expected, pageUrl, looks, caption, box, questionShown, wrongSlot, gradeFor } = require('./page.js');
const { launchEngine } = require('./engines.js');

const out = process.env.SCREENSHOTS;
const Black = [0, 0, 0];
const rgb = (c) => `rgb(${c[0]}, ${c[1]}, ${c[2]})`;

let page;
test.before(async () => {
  page = await launchEngine();
  console.log(`${page.name} ${page.version}`);
  fs.mkdirSync(out, { recursive: true });
});
test.after(() => page && page.close());

const pause = (ms) => new Promise((resume) => { setTimeout(resume, ms); });

// Waits, polling as a pupil looks, until the page answers true, within a generous bound.
async function until(what, check, ...args) {
  for (const start = Date.now(); Date.now() - start < 10000; await pause(20)) {
    if (await page.evaluate(check, ...args)) return;
  }
  assert.fail(`${what}: not within 10 s; the box: ${JSON.stringify(await box(page))}`);
}

// A new test: the page opened afresh at this size, taking events.
async function opened(width = 1024, height = 768) {
  await page.viewport(width, height);
  await page.goto('about:blank');
  await page.goto(pageUrl);
  await until('the program starts', () => {
    const form = document.getElementById('Form1');
    return !!form && !form.hasAttribute('aria-busy');
  });
}

const centre = (selector) => page.evaluate((s) => {
  const r = document.querySelector(s).getBoundingClientRect();
  return [r.left + r.width / 2, r.top + r.height / 2];
}, selector);

async function click(selector) {
  await page.evaluate((s) => document.querySelector(s).scrollIntoView({ block: 'center' }), selector);
  await page.clickAt(...await centre(selector));
}

const boxWith = (text) => until(`the box "${text}"`, (wanted) => {
  const dialog = document.getElementById('Box');
  return dialog.open && dialog.matches(':modal') && document.getElementById('BoxText').textContent === wanted;
}, text);
const boxClosed = () => until('the box closes', () => !document.getElementById('Box').open);

async function clickClosingBoxes(selector) {
  await click(selector);
  const shown = [];
  for (let seen = await box(page); seen; seen = await box(page)) {
    shown.push(seen.text);
    await click('#BoxOk');
    await boxClosed();
  }
  return shown;
}

test('the window: every control at its place, in its colours, the text black where the table names none', async () => {
  await opened();
  const seen = await looks(page);
  const colours = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll('#Form1 [id]')].map((e) => {
    const text = e.querySelector(':scope > legend, :scope > span') || e;
    return [e.id, [getComputedStyle(text).color, getComputedStyle(e).backgroundColor]];
  })));
  for (const look of expected.controls) {
    const c = seen[look.name];
    for (const side of ['left', 'top', 'width', 'height']) {
      assert.ok(Math.abs(c[side] - look.pixels[side]) <= 0.5, `${look.name} ${side} ${c[side]}, not ${look.pixels[side]}`);
    }
    assert.equal(c.shown, look.shown, `${look.name} shown`);
    if (look.kind === 'picture') continue;
    assert.equal(colours[look.name][0], rgb(look.textColour || Black), `${look.name} text colour`);
    assert.equal(colours[look.name][1], rgb(look.background), `${look.name} background`);
  }
  const form = await page.evaluate(() => {
    const r = document.getElementById('Form1').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  assert.deepEqual(form, expected.window.clientPixels);
  const file = path.join(out, `${page.name}-1-opening.png`);
  await page.screenshot(file);
  const shot = PNG.decode(fs.readFileSync(file));
  const spot = [expected.window.clientPixels.left + 20, expected.window.clientPixels.top + 200];
  assert.deepEqual(shot.pixel(...spot), expected.window.background, 'the window\'s colour, drawn');
});

test('the keyboard: the focus on Command1, Tab through the stops in order, Space presses', async () => {
  await opened();
  const focused = () => page.evaluate(() => {
    const control = document.activeElement && document.activeElement.closest('#Form1 [id]');
    return control && (control.classList.contains('option') ? 'options' : control.id);
  });
  assert.equal(await focused(), 'Command1');
  const stops = [];
  for (let i = 0; i < 3; ++i) {
    await page.press('Tab');
    stops.push(await focused());
  }
  assert.deepEqual(stops, ['Command2', 'Command3', 'Picture1']);
  await page.focus('#Command1');
  await page.press('Space');
  await until('started', () => document.getElementById('Command1').hidden);
  await page.press('Tab');
  assert.equal(await focused(), 'options');
  await page.press('ArrowDown');
  const chosen = await page.evaluate(() => [...document.querySelectorAll('#Frame1 input')].filter((i) => i.checked).length);
  assert.equal(chosen, 1, 'the arrow selects an option');
  // The marks drawn in the page's black and white, not the system's greys.
  const marks = await page.evaluate(() => [...document.querySelectorAll('#Frame1 input')].map((i) => {
    const r = i.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2, i.checked];
  }));
  const file = path.join(out, `${page.name}-5-chosen.png`);
  await page.screenshot(file);
  const shot = PNG.decode(fs.readFileSync(file));
  for (const [x, y, checked] of marks) {
    assert.deepEqual(shot.pixel(Math.floor(x), Math.floor(y)), checked ? Black : [255, 255, 255], `the mark at ${x}, ${y}`);
  }
});

test('the boxes: text, icon, modal over the window, closed by OK, Enter, Space and Esc', async () => {
  await opened();
  assert.deepEqual(await clickClosingBoxes('#Command1'), []);
  const closings = ['OK', 'Enter', 'Space', 'Escape'];
  for (const [message, selector] of [['chooseAnAnswer', '#Command2'], ['pressCheck', '#Command4'],
    ['pressCheckBeforeExit', '#Command3'], ['chooseAnAnswer', '#Command2']]) {
    const wanted = expected.messages[message];
    await click(selector);
    await boxWith(wanted.prompt);
    const shown = await box(page);
    assert.deepEqual(shown, { modal: true, role: 'alertdialog', title: expected.attentionTitle, text: wanted.prompt,
      icons: [wanted.icon], buttons: ['OK'] });
    if (message === 'pressCheck') await page.screenshot(path.join(out, `${page.name}-2-box.png`));
    const colours = await page.evaluate(() => ['BoxTitle', 'BoxText', 'BoxOk'].map((id) =>
      getComputedStyle(document.getElementById(id)).color));
    assert.deepEqual(colours, [rgb(Black), rgb(Black), rgb(Black)], 'the box\'s text black');
    // The window beneath takes no click.
    await page.clickAt(...await centre('#Command3'));
    assert.deepEqual(await box(page), shown, 'the same one box');
    const closing = closings.shift();
    if (closing === 'OK') await click('#BoxOk');
    else await page.press(closing);
    await boxClosed();
  }
});

test('a press at a random moment just after OK, and keys right after Enter, each taken in its turn', async () => {
  await opened();
  await clickClosingBoxes('#Command1');
  const choose = expected.messages.chooseAnAnswer.prompt;
  const check = expected.messages.pressCheck.prompt;
  await click('#Command2');
  await boxWith(choose);
  const ok = await centre('#BoxOk');
  const next = await centre('#Command4');
  const checkAt = await centre('#Command2');
  for (let round = 0; round < 16; ++round) {
    const gap = Math.floor(Math.random() * 21);
    await page.clickAt(...ok);
    await pause(gap);
    await page.clickAt(...(round % 2 ? checkAt : next));
    await boxWith(round % 2 ? choose : check);
  }
  await page.clickAt(...ok);
  await boxClosed();
  await page.focus('#Command2');
  await page.press('Space');
  for (let round = 0; round < 6; ++round) {
    await boxWith(choose);
    await page.press('Enter');
    await page.press('Space');
  }
  await boxWith(choose);
  await page.press('Enter');
  await boxClosed();
});

// The sizes of the screens a pupil has (viewports.test.js has them all in Chromium, with their
// devices); WebKitGTK's MiniBrowser keeps its window at least about 450 px wide.
const Sizes = [[320, 568], [360, 640], [390, 844], [768, 1024], [1024, 768], [1366, 768], [640, 400], [320, 200],
  [800, 500]].filter(([width]) => process.env.ENGINE !== 'webkit' || width >= 600);
const Window = expected.window.clientPixels;

for (const [width, height] of Sizes) {
  test(`at ${width}x${height}: the window where it fits, else one column with nothing sideways`, async () => {
    await opened(width, height);
    assert.deepEqual(await page.evaluate(() => [innerWidth, innerHeight]), [width, height], 'the page\'s size');
    await clickClosingBoxes('#Command1');
    const seen = await page.evaluate(() => {
      const root = document.documentElement;
      const form = document.getElementById('Form1').getBoundingClientRect();
      const controls = [];
      for (const e of document.querySelectorAll('#Form1 [id]')) {
        const r = e.getBoundingClientRect();
        if (!e.checkVisibility() || r.width <= 1) continue;
        controls.push([e.id, e.className.split(' ')[0], r.left, r.right, r.width, r.height]);
      }
      return { width: root.clientWidth, height: root.clientHeight, scrollWidth: root.scrollWidth,
        scrollHeight: root.scrollHeight, form: [form.left + scrollX, form.top + scrollY, form.width, form.height], controls };
    });
    if (seen.width >= Window.width + 2) {
      assert.deepEqual(seen.form, [Math.min(Window.left, seen.width - Window.width - 1),
        Math.min(Window.top, Math.max(1, seen.height - Window.height - 1)), Window.width, Window.height]);
      if (seen.height >= Window.height + 2) assert.ok(seen.scrollHeight <= seen.height, 'nothing scrolls');
    } else {
      const found = [];
      if (seen.scrollWidth > seen.width) found.push(`${seen.scrollWidth} wide in ${seen.width}`);
      for (const [id, kind, left, right, w, h] of seen.controls) {
        if (left < 0 || right > seen.width + 0.5) found.push(`${id} from ${left} to ${right}`);
        if ((kind === 'option' || kind === 'command') && (w < 44 || h < 44)) found.push(`${id} ${w}x${h}`);
      }
      assert.deepEqual(found, []);
    }
    await click('#Command2');
    await boxWith(expected.messages.chooseAnAnswer.prompt);
    const inView = await page.evaluate(() => {
      const view = window.visualViewport || { offsetLeft: 0, offsetTop: 0, width: innerWidth, height: innerHeight };
      const r = document.getElementById('Box').getBoundingClientRect();
      return r.left >= view.offsetLeft - 0.5 && r.top >= view.offsetTop - 0.5 &&
        r.right <= view.offsetLeft + view.width + 0.5 && r.bottom <= view.offsetTop + view.height + 0.5;
    });
    assert.ok(inView, 'the box inside what is seen');
    await page.screenshot(path.join(out, `${page.name}-${width}x${height}-box.png`));
    await click('#BoxOk');
    await boxClosed();
  });
}

test('a whole test with the mouse to its grade and its end', async () => {
  await opened();
  await clickClosingBoxes('#Command1');
  const wrongAt = new Set([2, 9, 17]);
  const count = expected.bank.length;
  for (let n = 1; n <= count; ++n) {
    const question = await questionShown(page);
    assert.equal(await caption(page, 'Label6'), String(n));
    const slot = wrongAt.has(n) ? wrongSlot(question) : question.answerSlot;
    await click(`#Option${slot} ${n % 2 ? 'span' : 'input'}`);
    assert.deepEqual(await clickClosingBoxes('#Command2'), [], `the check of ${n}`);
    assert.equal(await caption(page, 'Label7'), expected.answerAccepted);
    if (n < count) assert.deepEqual(await clickClosingBoxes('#Command4'), [], `the move after ${n}`);
  }
  assert.equal(await caption(page, 'Label4'), String(wrongAt.size));
  assert.deepEqual(await clickClosingBoxes('#Command3'), [expected.messages.showTheTeacher.prompt]);
  assert.equal(await caption(page, 'Label14'), expected.gradeTexts[gradeFor(count, count - wrongAt.size) - 2]);
  await page.screenshot(path.join(out, `${page.name}-4-grade.png`));
  await click('#Command3');
  await until('the end', () => document.getElementById('Ended').checkVisibility() &&
    !document.getElementById('Form1').checkVisibility());
});
