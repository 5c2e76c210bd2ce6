'use strict';
// The window before the program has started: drawn, but the pupil's clicks and keys change
// nothing the program would not know of, and a screen reader is offered no control yet; once it
// has started, the window works as usual.

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  expected, pageUrl, launch, looks, caption, clickClosingBoxes, questionShown,
} = require('./page.js');

const Command1 = expected.controls.find((control) => control.name === 'Command1');

let browser;
test.before(async () => { browser = await launch(); });
test.after(() => browser.close());

// In the page before its own script: the program's start is held once its wasm is ready, until
// the test calls window.startProgram.
function holdStart() {
  let instantiate;
  window.Module = {};
  Object.defineProperty(window.Module, 'instantiateWasm', {
    set: (given) => { instantiate = given; },
    get: () => (imports, receive) => instantiate(imports, (instance) => {
      window.startProgram = () => receive(instance);
    }),
  });
}

// The names of the buttons in the browser's accessibility tree: what a screen reader is offered.
async function buttonsHeard(page) {
  const session = await page.context().newCDPSession(page);
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  await session.detach();
  return nodes.filter((node) => !node.ignored && node.role && node.role.value === 'button')
    .map((node) => node.name.value);
}

// Clicks where the pupil sees the control, as the mouse does, whatever the control would take.
async function clickAt(page, name) {
  const place = await page.evaluate((id) => {
    const box = document.getElementById(id).getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }, name);
  await page.mouse.click(place.x, place.y);
}

test('clicks and keys before the program starts change nothing; after it, the window works', async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
  await context.addInitScript(holdStart);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(pageUrl);
  await page.waitForFunction(() => window.startProgram);

  assert.equal(await caption(page, 'Command1'), Command1.caption);
  const before = await looks(page);
  // The start button and the picture, each of which a click would focus, and the keys that would
  // move the focus or press a button.
  await clickAt(page, 'Command1');
  await clickAt(page, 'Picture1');
  for (const key of ['Tab', 'Space', 'Enter', 'Tab', 'Tab']) await page.keyboard.press(key);
  assert.equal(await page.evaluate(() => document.activeElement === document.body), true,
    'nothing is focused');
  assert.deepEqual(await looks(page), before);
  assert.deepEqual(await buttonsHeard(page), [], 'a screen reader is offered no button');

  await page.evaluate(() => window.startProgram());
  await page.waitForSelector('#Form1:not([aria-busy])', { state: 'attached' });
  assert.equal(await page.evaluate(() => document.activeElement.id), 'Command1');
  assert.ok((await buttonsHeard(page)).includes(Command1.caption));
  await clickClosingBoxes(page, 'Command1');
  await questionShown(page);
  assert.deepEqual(errors, []);
  await context.close();
});
