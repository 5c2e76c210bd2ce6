'use strict';
// What the pupil sees, at device pixel ratios 1, 1.5 and 2: the window at its size, its colours
// exact, the title picture sharp. The screenshots stay in SCREENSHOTS to be looked at: the
// opening, the start, a checked answer, each message box, the grade.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { PNG } = require('./png.js');
const {
  expected, launch, open, box, closeBox, click, clickClosingBoxes, questionShown, answerQuestions,
} = require('./page.js');

const out = process.env.SCREENSHOTS;
const window = expected.window.clientPixels;

let browser;
test.before(async () => {
  browser = await launch();
  fs.mkdirSync(out, { recursive: true });
});
test.after(() => browser.close());

// The window's part of the page, boxes included, saved as NAME at this ratio.
async function shot(page, dpr, name) {
  const file = await page.screenshot({
    path: path.join(out, `${name}-dpr${dpr}.png`),
    clip: { x: window.left, y: window.top, width: window.width, height: window.height },
  });
  return PNG.decode(file);
}

// Every screenshot point at one ratio, in the order of a run.
async function points(dpr) {
  const page = await open(browser, { dpr });
  const shots = { opening: await shot(page, dpr, '1-opening') };
  await clickClosingBoxes(page, 'Command1');
  shots.started = await shot(page, dpr, '2-started');
  await click(page, 'Command2');
  shots.chooseAnAnswer = await shot(page, dpr, '4-box-choose-an-answer');
  await closeBox(page);
  await click(page, 'Command4');
  shots.pressCheck = await shot(page, dpr, '5-box-press-check');
  await closeBox(page);
  await click(page, 'Command3');
  shots.pressCheckBeforeExit = await shot(page, dpr, '6-box-press-check-before-exit');
  await closeBox(page);
  const question = await questionShown(page);
  await click(page, `Option${question.answerSlot}`);
  await clickClosingBoxes(page, 'Command2');
  shots.checked = await shot(page, dpr, '3-checked');
  await clickClosingBoxes(page, 'Command4');
  await answerQuestions(page, expected.questionsForAGrade - 1);
  await click(page, 'Command3');
  assert.ok(await box(page));
  shots.showTheTeacher = await shot(page, dpr, '7-box-show-the-teacher');
  await closeBox(page);
  shots.grade = await shot(page, dpr, '8-grade');
  assert.deepEqual(page.errors, []);
  await page.context().close();
  return shots;
}

const same = (a, b) => a.every((v, i) => v === b[i]);

const all = {};
for (const dpr of [1, 1.5, 2]) {
  test(`at a device pixel ratio of ${dpr}`, async () => {
    const shots = await points(dpr);
    all[dpr] = shots;
    for (const [name, image] of Object.entries(shots)) {
      assert.deepEqual([image.width, image.height],
        [Math.round(window.width * dpr), Math.round(window.height * dpr)], name);
    }
    // The window's background, exact, at a spot no control covers (left of the title picture).
    const spot = (x, y) => shots.opening.pixel(Math.floor(x * dpr), Math.floor(y * dpr));
    assert.deepEqual(spot(20, 200), expected.window.background);
    // A button's face in its colour: Command1 at the opening, above its caption.
    const command1 = expected.controls.find((c) => c.name === 'Command1');
    assert.deepEqual(spot(command1.pixels.left + 8, command1.pixels.top + 6), command1.background);
  });
}

test('the title picture: each of its pixels a square of device pixels at 2, the same as at 1', () => {
  const picture = expected.controls.find((c) => c.name === 'Picture1').pixels;
  const one = all[1].opening;
  const two = all[2].opening;
  assert.ok(one && two, 'both ratios were shot');
  let lettering = 0;
  // Inside the border, where the picture shows.
  for (let y = picture.top + 2; y < picture.top + picture.height - 2; ++y) {
    for (let x = picture.left + 2; x < picture.left + picture.width - 2; ++x) {
      const pixel = one.pixel(x, y);
      for (const [dx, dy] of [[0, 0], [1, 0], [0, 1], [1, 1]]) {
        const doubled = two.pixel(2 * x + dx, 2 * y + dy);
        if (!same(doubled, pixel)) {
          assert.fail(`(${x}, ${y}): ${pixel} at 1, ${doubled} at 2 (+${dx}, +${dy})`);
        }
      }
      if (same(pixel, expected.title.lettering)) ++lettering;
    }
  }
  assert.ok(lettering > 1000, `lettering drawn: ${lettering} pixels`);
});
