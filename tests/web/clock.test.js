'use strict';
// The clock: a tick at every whole second from the opening, on the page's fake clock, which only
// the test moves on; a late wake delivers every second that fell due; the clock stops with the
// grade and at the end. And on the real clock, a second is a second.

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  expected, launch, open, caption, box, closeBox, click, clickClosingBoxes, answerQuestions,
} = require('./page.js');

const Interval = expected.timerIntervalMs;
const Opening = Date.UTC(2026, 8, 1, 8, 0, 0);

let browser;
test.before(async () => { browser = await launch(); });
test.after(() => browser.close());

// The page with its clock stopped at the opening: nothing falls due until the test says so.
const stoppedPage = () => open(browser, { time: Opening });

async function clock(page) {
  return [await caption(page, 'Label11'), await caption(page, 'Label13')];
}

test('a tick at every whole second, none before', async () => {
  const page = await stoppedPage();
  assert.deepEqual(await clock(page), ['', '']);
  await page.clock.runFor(Interval - 1);
  assert.deepEqual(await clock(page), ['', ''], 'no tick before the second is full');
  await page.clock.runFor(1);
  assert.deepEqual(await clock(page), ['0', '1']);
  await page.clock.runFor(58 * Interval);
  assert.deepEqual(await clock(page), ['0', '59']);
  await page.clock.runFor(Interval - 1);
  assert.deepEqual(await clock(page), ['0', '59']);
  await page.clock.runFor(1);
  assert.deepEqual(await clock(page), ['1', '0']);
  await page.clock.runFor(Interval);
  assert.deepEqual(await clock(page), ['1', '1']);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a late wake delivers every second that fell due, and the next comes on time', async () => {
  const page = await stoppedPage();
  // As after a busy spell or a while in a background tab: the timer fires once, late.
  await page.clock.fastForward(5 * Interval + 300);
  assert.deepEqual(await clock(page), ['0', '5']);
  await page.clock.runFor(Interval - 301);
  assert.deepEqual(await clock(page), ['0', '5']);
  await page.clock.runFor(1);
  assert.deepEqual(await clock(page), ['0', '6']);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the start does not reset the clock; the grade stops it; after the end nothing ticks', async () => {
  const page = await stoppedPage();
  await page.clock.runFor(3 * Interval);
  await clickClosingBoxes(page, 'Command1');
  assert.deepEqual(await clock(page), ['0', '3']);
  await page.clock.runFor(Interval);
  assert.deepEqual(await clock(page), ['0', '4']);
  await answerQuestions(page, expected.questionsForAGrade);
  await click(page, 'Command3');
  assert.equal((await box(page)).text, expected.messages.showTheTeacher.prompt);
  await page.clock.runFor(10 * Interval);
  assert.deepEqual(await clock(page), ['0', '4'], 'stopped before the box');
  await closeBox(page);
  await page.clock.runFor(100 * Interval);
  assert.deepEqual(await clock(page), ['0', '4'], 'stopped after the box');
  await click(page, 'Command3');
  await page.clock.runFor(10 * Interval);
  assert.deepEqual(await clock(page), ['0', '4'], 'nothing after the end');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// The page's seconds against the real clock: the median of the time each tick took per second
// it added, which a late tick (and the catching up after it) does not move. `ticks` are
// [milliseconds, seconds shown].
function secondLength(ticks) {
  const each = [];
  for (let i = 1; i < ticks.length; ++i) {
    const seconds = ticks[i][1] - ticks[i - 1][1];
    if (seconds > 0) each.push((ticks[i][0] - ticks[i - 1][0]) / seconds);
  }
  each.sort((a, b) => a - b);
  return each[Math.floor(each.length / 2)];
}
const isASecond = (ticks) => Math.abs(secondLength(ticks) - Interval) <= Interval * 0.05;

test('the judge of a second: 10 % off either way fails, a late tick does not', () => {
  const every = (ms, count) => Array.from({ length: count }, (_, i) => [(i + 1) * ms, i + 1]);
  assert.ok(isASecond(every(Interval, 5)));
  assert.ok(!isASecond(every(Interval * 0.9, 5)));
  assert.ok(!isASecond(every(Interval * 1.1, 5)));
  // One tick 400 ms late, the next on time; and one so late that two seconds come at once.
  assert.ok(isASecond([[1000, 1], [2000, 2], [3400, 3], [4000, 4], [5000, 5]]));
  assert.ok(isASecond([[1000, 1], [2000, 2], [4100, 3], [4100, 4], [5000, 5]]));
});

test('on the real clock, a second is a second', async () => {
  const page = await open(browser);
  const ticks = await page.evaluate(() => new Promise((done) => {
    const label = document.getElementById('Label13');
    const seen = [];
    new MutationObserver(() => {
      seen.push([performance.now(), Number(label.textContent)]);
      if (seen.length === 5) done(seen);
    }).observe(label, { childList: true, characterData: true, subtree: true });
  }));
  assert.ok(isASecond(ticks), `ticks at ${JSON.stringify(ticks)}`);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
