'use strict';
// The page on the screens a pupil has: phones, a tablet, laptops, a desktop zoomed to 200 % and
// 400 %, and an 800x500 frame of a learning platform on another origin. Where the window fits it
// stands whole, as on the desktop; where it does not, one column: no sideways scrolling, every
// control inside the page's width, targets of 44 px, each box inside what is seen, a test taken
// by taps to its grade. Screenshots of each stay in SCREENSHOTS/viewports.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  expected, launch, open, box, caption, questionShown,
} = require('./page.js');

const out = path.join(process.env.SCREENSHOTS, 'viewports');
const window = expected.window.clientPixels;
// The window and its one-pixel frame.
const WindowWidth = window.width + 2;
const WindowHeight = window.height + 2;
const Target = 44;

const viewports = [
  { name: 'phone-320x568', viewport: { width: 320, height: 568 }, dpr: 2, mobile: true },
  { name: 'phone-360x640', viewport: { width: 360, height: 640 }, dpr: 3, mobile: true },
  { name: 'phone-390x844', viewport: { width: 390, height: 844 }, dpr: 3, mobile: true },
  { name: 'tablet-768x1024', viewport: { width: 768, height: 1024 }, dpr: 2, mobile: true },
  { name: 'laptop-1024x768', viewport: { width: 1024, height: 768 }, dpr: 1 },
  { name: 'laptop-1366x768', viewport: { width: 1366, height: 768 }, dpr: 1 },
  // A desktop zoom of Z on a W x H window: W/Z x H/Z CSS px at a ratio of Z.
  { name: 'zoom200-1280x800', viewport: { width: 640, height: 400 }, dpr: 2 },
  { name: 'zoom400-1280x800', viewport: { width: 320, height: 200 }, dpr: 4 },
  { name: 'frame-800x500', viewport: { width: 1000, height: 700 }, dpr: 1, frame: { width: 800, height: 500 } },
];

let browser;
test.before(async () => {
  browser = await launch();
  fs.mkdirSync(out, { recursive: true });
});
test.after(() => browser.close());

// The page itself, or inside a frame of a platform's page on another origin.
async function opened(v) {
  if (!v.frame) {
    const page = await open(browser, { viewport: v.viewport, dpr: v.dpr, mobile: v.mobile, touch: true });
    return { page, at: page };
  }
  const context = await browser.newContext({ viewport: v.viewport, deviceScaleFactor: v.dpr, hasTouch: true });
  const host = 'https://platform.example/course.html';
  const content = 'https://content.example/informatics-test.html';
  await context.route(host, (route) => route.fulfill({
    contentType: 'text/html',
    body: `<!DOCTYPE html><html><body style="margin:0"><h1>Курс</h1><iframe src="${content}"
      width="${v.frame.width}" height="${v.frame.height}" style="border:0;display:block"></iframe></body></html>`,
  }));
  await context.route(content, (route) => route.fulfill({ path: process.env.PAGE, contentType: 'text/html' }));
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(host);
  const at = page.frames().find((f) => f.url() === content);
  await at.waitForSelector('#Form1:not([aria-busy])', { state: 'attached' });
  return { page, at };
}

// What the layout shows: sideways scrolling, the window's box, each control seen and its box.
function layout(at) {
  return at.evaluate(() => {
    const root = document.documentElement;
    const controls = {};
    for (const control of document.querySelectorAll('#Form1 [id]')) {
      const r = control.getBoundingClientRect();
      const seen = control.checkVisibility() && r.width > 1 && r.height > 1;
      controls[control.id] = {
        seen, left: r.left + scrollX, right: r.right + scrollX, width: r.width, height: r.height,
        kind: control.className.split(' ')[0],
        font: parseFloat(getComputedStyle(control.querySelector(':scope > span') || control).fontSize),
      };
    }
    const form = document.getElementById('Form1').getBoundingClientRect();
    return {
      width: root.clientWidth, height: root.clientHeight,
      scrollWidth: root.scrollWidth, scrollHeight: root.scrollHeight,
      form: { left: form.left + scrollX, top: form.top + scrollY, width: form.width, height: form.height },
      controls,
    };
  });
}

function assertLayout(v, seen, when) {
  const fits = seen.width >= WindowWidth;
  if (fits) {
    // The window of the desktop, pixel for pixel, moved up and left only as far as it must.
    assert.deepEqual(seen.form, {
      left: Math.min(window.left, seen.width - window.width - 1),
      top: Math.min(window.top, Math.max(1, seen.height - window.height - 1)),
      width: window.width, height: window.height,
    }, `${v.name} ${when}: the window`);
    if (seen.height >= WindowHeight) {
      assert.ok(seen.scrollHeight <= seen.height, `${v.name} ${when}: nothing scrolls`);
    }
    return;
  }
  assert.ok(seen.scrollWidth <= seen.width, `${v.name} ${when}: ${seen.scrollWidth} wide in ${seen.width}`);
  for (const [id, c] of Object.entries(seen.controls)) {
    if (!c.seen) continue;
    assert.ok(c.left >= 0 && c.right <= seen.width + 0.5, `${v.name} ${when}: ${id} from ${c.left} to ${c.right}`);
    if (c.kind === 'option' || c.kind === 'command') {
      assert.ok(c.width >= Target && c.height >= Target, `${v.name} ${when}: ${id} ${c.width}x${c.height}`);
    }
    if (id === 'Label1' || c.kind === 'option') assert.ok(c.font >= 16, `${v.name} ${when}: ${id} ${c.font} px`);
  }
}

// The open box inside what is seen of the page, with its OK in reach.
async function assertBoxInView(v, at, when) {
  const seen = await at.evaluate(() => {
    const view = window.visualViewport;
    const r = document.getElementById('Box').getBoundingClientRect();
    const ok = document.getElementById('BoxOk').getBoundingClientRect();
    const hit = document.elementFromPoint(ok.left + ok.width / 2, ok.top + ok.height / 2);
    return {
      box: [r.left, r.top, r.right, r.bottom],
      view: [view.offsetLeft, view.offsetTop, view.offsetLeft + view.width, view.offsetTop + view.height],
      okReached: hit && hit.id === 'BoxOk',
      text: document.getElementById('BoxText').scrollWidth <= document.getElementById('BoxText').clientWidth,
    };
  });
  const [l, t, r, b] = seen.box;
  const [vl, vt, vr, vb] = seen.view;
  assert.ok(l >= vl - 0.5 && t >= vt - 0.5 && r <= vr + 0.5 && b <= vb + 0.5,
    `${v.name} ${when}: box ${seen.box} in view ${seen.view}`);
  assert.ok(seen.okReached, `${v.name} ${when}: OK in reach`);
  assert.ok(seen.text, `${v.name} ${when}: the box's text fits`);
}

// The whole page, or what is seen of it with a box open (a whole page's shot moves a fixed box).
const shot = (v, page, name) => page.screenshot({
  path: path.join(out, `${v.name}-${name}.png`), fullPage: !v.frame && !name.includes('box'),
});

async function tap(at, selector) {
  await at.tap(selector);
}

async function tapClosingBoxes(v, page, at, selector, when) {
  await tap(at, selector);
  const shown = [];
  for (let seen = await box(at); seen; seen = await box(at)) {
    shown.push(seen.text);
    await assertBoxInView(v, at, when);
    await tap(at, '#BoxOk');
    await at.waitForFunction(() => !document.getElementById('Box').open);
  }
  return shown;
}

for (const v of viewports) {
  test(`the page at ${v.name}`, async () => {
    const { page, at } = await opened(v);
    await shot(v, page, '1-opening');
    assertLayout(v, await layout(at), 'at the opening');
    assert.deepEqual(await tapClosingBoxes(v, page, at, '#Command1', 'start'), []);
    await shot(v, page, '2-started');
    assertLayout(v, await layout(at), 'started');

    // A box, also with the page scrolled to its end.
    await tap(at, '#Command2');
    assert.equal((await box(at)).text, expected.messages.chooseAnAnswer.prompt);
    await assertBoxInView(v, at, 'a box');
    await shot(v, page, '3-box');
    await at.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await assertBoxInView(v, at, 'a box, scrolled');
    await tap(at, '#BoxOk');
    await at.waitForFunction(() => !document.getElementById('Box').open);

    // A test taken by taps to its grade.
    for (let n = 1; n <= expected.questionsForAGrade; ++n) {
      const question = await questionShown(at);
      await tap(at, `#Option${question.answerSlot} span`);
      assert.deepEqual(await tapClosingBoxes(v, page, at, '#Command2', `check ${n}`), []);
      assert.equal(await caption(at, 'Label7'), expected.answerAccepted);
      if (n < expected.questionsForAGrade) {
        assert.deepEqual(await tapClosingBoxes(v, page, at, '#Command4', `next ${n}`), []);
      }
    }
    assertLayout(v, await layout(at), 'answered');
    await tap(at, '#Command3');
    assert.equal((await box(at)).text, expected.messages.showTheTeacher.prompt);
    await assertBoxInView(v, at, 'the grade\'s box');
    await shot(v, page, '4-box-grade');
    await tap(at, '#BoxOk');
    await at.waitForFunction(() => !document.getElementById('Box').open);
    assert.equal(await caption(at, 'Label14'), expected.gradeTexts[3]);
    assertLayout(v, await layout(at), 'the grade');
    await shot(v, page, '5-grade');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
}

test('a box stays in view when the pupil pinches the page larger', async () => {
  const page = await open(browser, { viewport: { width: 390, height: 844 }, dpr: 3, mobile: true, touch: true });
  const v = { name: 'phone-390x844-pinched' };
  await tapClosingBoxes(v, page, page, '#Command1', 'start');
  const session = await page.context().newCDPSession(page);
  await session.send('Emulation.setPageScaleFactor', { pageScaleFactor: 2.5 });
  await page.waitForFunction(() => window.visualViewport.scale > 2);
  // Where the pinched view shows the button is the browser's business: the key presses it.
  await page.focus('#Command4');
  await page.keyboard.press('Space');
  await assertBoxInView(v, page, 'opened pinched');
  // Pinched further while it is open.
  await session.send('Emulation.setPageScaleFactor', { pageScaleFactor: 4 });
  await page.waitForFunction(() => window.visualViewport.scale > 3.5);
  await page.waitForFunction(() => {
    const view = window.visualViewport;
    const r = document.getElementById('Box').getBoundingClientRect();
    return r.right <= view.offsetLeft + view.width + 0.5 && r.bottom <= view.offsetTop + view.height + 0.5;
  }, null, { timeout: 5000 });
  await assertBoxInView(v, page, 'pinched while open');
  await page.screenshot({ path: path.join(out, `${v.name}-box.png`) });
  await page.keyboard.press('Enter');
  assert.equal(await box(page), null);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// WCAG's text spacing, and text twice its size: nothing is cut or pushed out sideways.
for (const what of ['text spacing', 'text at 200 %']) {
  test(`the one column with ${what} loses nothing`, async () => {
    const page = await open(browser, { viewport: { width: 320, height: 568 }, dpr: 2, mobile: true, touch: true });
    await tapClosingBoxes({ name: what }, page, page, '#Command1', 'start');
    const longest = expected.bank.reduce((a, q) => (q.questionText.length > a.questionText.length ? q : a));
    const problems = await page.evaluate(([spacing, question]) => {
      const texts = [...document.querySelectorAll('#Form1 [id], #Form1 legend, #Form1 span')];
      const sizes = texts.map((e) => parseFloat(getComputedStyle(e).fontSize));
      texts.forEach((e, i) => {
        if (spacing) {
          e.style.lineHeight = '1.5';
          e.style.letterSpacing = '0.12em';
          e.style.wordSpacing = '0.16em';
        } else {
          e.style.fontSize = `${2 * sizes[i]}px`;
        }
      });
      document.getElementById('Label1').textContent = question.questionText;
      question.optionText.forEach((text, i) => { document.querySelector(`#Option${i + 1} span`).textContent = text; });
      const found = [];
      const root = document.documentElement;
      if (root.scrollWidth > root.clientWidth) found.push(`${root.scrollWidth} wide`);
      for (const e of document.querySelectorAll('#Form1 [id]')) {
        if (!e.checkVisibility()) continue;
        if (e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1) {
          found.push(`${e.id} ${e.scrollWidth}x${e.scrollHeight} in ${e.clientWidth}x${e.clientHeight}`);
        }
      }
      return found;
    }, [what === 'text spacing', longest]);
    await page.screenshot({ path: path.join(out, `phone-320x568-${what.replace(/\W+/g, '-')}.png`), fullPage: true });
    assert.deepEqual(problems, []);
    await page.context().close();
  });
}

// axe-core's WCAG A and AA rules and its best practices, at each point of a test, in the window
// and in one column.
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
for (const [name, viewport] of [['the window', { width: 1000, height: 700 }], ['one column', { width: 390, height: 844 }]]) {
  test(`axe finds nothing in ${name}`, async () => {
    const page = await open(browser, { viewport });
    const check = async (when) => {
      await page.evaluate(axeSource);
      const found = await page.evaluate(() => window.axe.run(document, {
        runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'] },
        resultTypes: ['violations'],
      }).then((r) => r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`)));
      assert.deepEqual(found, [], when);
    };
    await check('at the opening');
    await page.click('#Command1');
    await check('started');
    await page.click('#Command2');
    await check('with a box open');
    await page.keyboard.press('Enter');
    for (let n = 1; n <= expected.questionsForAGrade; ++n) {
      const question = await questionShown(page);
      await page.click(`#Option${question.answerSlot} span`);
      await page.click('#Command2');
      if (n < expected.questionsForAGrade) await page.click('#Command4');
    }
    await page.click('#Command3');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !document.getElementById('Box').open);
    await check('at the grade');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
}

// The one column is the window's controls placed anew: the same texts, states, roles, names,
// descriptions and tab order as the window's, at the opening and started.
test('the one column tells a screen reader and the Tab key what the window tells them', async () => {
  const told = async (viewport, mobile) => {
    const page = await open(browser, { viewport, mobile, touch: mobile, dpr: mobile ? 3 : 1 });
    const session = await page.context().newCDPSession(page);
    await session.send('DOM.enable');
    await session.send('Accessibility.enable');
    const tell = async () => {
      const { root } = await session.send('DOM.getDocument', { depth: -1 });
      const nodes = [];
      for (const id of await page.evaluate(() => [...document.querySelectorAll('#Form1 [id], #Form1 input')]
        .map((e, i) => { e.dataset.probe = i; return i; }))) {
        const { nodeId } = await session.send('DOM.querySelector', { nodeId: root.nodeId, selector: `[data-probe="${id}"]` });
        const [node] = (await session.send('Accessibility.getPartialAXTree', { nodeId, fetchRelatives: false })).nodes;
        nodes.push([node.role && node.role.value, node.name && node.name.value,
          node.description && node.description.value, node.ignored]);
      }
      const states = await page.evaluate(() => [...document.querySelectorAll('#Form1 [id]')].map((e) => [
        e.id, e.textContent, e.hidden, e.disabled, e.querySelector('input') && e.querySelector('input').checked]));
      // A round of Tab from where the focus is; the options, whose order is drawn anew, as one.
      const stops = [];
      for (let i = 0; i < 6; ++i) {
        await page.keyboard.press('Tab');
        stops.push(await page.evaluate(() => {
          const e = document.activeElement.closest('#Form1 [id]');
          return e && (e.classList.contains('option') ? 'options' : e.id);
        }));
      }
      return { nodes, states, stops };
    };
    const opening = await tell();
    await page.click('#Command1');
    const started = await tell();
    await page.context().close();
    return { opening, started };
  };
  const window = await told({ width: 1000, height: 700 }, false);
  const column = await told({ width: 390, height: 844 }, true);
  // The question drawn differs from run to run; its texts are compared at the opening only.
  assert.deepEqual(column.opening, window.opening);
  assert.deepEqual(column.started.stops, window.started.stops);
  assert.deepEqual(column.started.nodes.map((n) => [n[0], n[2], n[3]]), window.started.nodes.map((n) => [n[0], n[2], n[3]]));
});

// Under forced colours (Windows' high contrast) the user's colours win over the window's own.
test('under forced colours every text takes the user\'s colour', async () => {
  const page = await open(browser);
  await page.emulateMedia({ forcedColors: 'active' });
  await page.click('#Command1');
  const seen = await page.evaluate(() => {
    const probe = (colour) => {
      const e = document.createElement('span');
      e.style.color = colour;
      document.body.append(e);
      const value = getComputedStyle(e).color;
      e.remove();
      return value;
    };
    const system = new Set([probe('CanvasText'), probe('ButtonText'), probe('LinkText')]);
    return [...document.querySelectorAll('#Form1 .label, #Form1 legend, #Form1 .option > span, #Form1 .command, #BoxText')]
      .filter((e) => !system.has(getComputedStyle(e).color)).map((e) => `${e.id || e.parentElement.id} ${getComputedStyle(e).color}`);
  });
  await page.screenshot({ path: path.join(out, 'forced-colours-started.png') });
  assert.deepEqual(seen, []);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
