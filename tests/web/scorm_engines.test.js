'use strict';
// The SCORM package in Firefox ESR and in WebKitGTK (ENGINE, engines.js) as in Chromium: the
// player's frame finds scorm-again, the grade is committed before its box and finished at the end,
// and a page left in the middle of the test finishes its session "incomplete". The test is driven
// from the player, which reaches into its frame of the same origin as a pupil's clicks would.

const test = require('node:test');
const assert = require('node:assert/strict');
const { expected } = require('./page.js');
const { launchEngine } = require('./engines.js');
const {
  content, commits, committed, serve, end, stored, assertTime, callsOf, Entry12, Finish12, Leave12, grade12,
} = require('./scorm_platform.js');

let page;
let origin;
test.before(async () => {
  origin = await serve();
  page = await launchEngine();
  console.log(`${page.name} ${page.version}`);
});
test.after(async () => {
  if (page) await page.close();
  end();
});

const pause = (ms) => new Promise((resume) => { setTimeout(resume, ms); });

// Waits, polling as a pupil looks, until `check` answers true of the content's document (and
// `args`), within a generous bound. It runs in the player, which has no policy against its text.
async function until(what, check, ...args) {
  for (const start = Date.now(); Date.now() - start < 10000; await pause(20)) {
    const holds = await page.evaluate((source, ...rest) => {
      const shown = document.getElementById('content').contentDocument;
      return !!shown && new Function(`return (${source}).apply(null, arguments);`)(shown, ...rest);
    }, String(check), ...args);
    if (holds) return;
  }
  assert.fail(`${what}: not within 10 s`);
}

// A click on the content's element, as the pupil's (the browser's click event on it).
function press(selector) {
  return page.evaluate((s) => {
    document.getElementById('content').contentDocument.querySelector(s).click();
  }, selector);
}

const calls = () => page.evaluate(() => window.calls.map((call) => call.map(String)));

async function launched() {
  const started = Date.now();
  await page.goto(`${origin}/host.html?${new URLSearchParams({ content, launch: 'frame' })}`);
  await until('the program starts', (shown) => {
    const form = shown.getElementById('Form1');
    return !!form && !form.hasAttribute('aria-busy');
  });
  return started;
}

// Starts the test and answers `count` questions rightly, leaving the last one checked.
async function answerRightly(count) {
  await press('#Command1');
  for (let n = 1; n <= count; ++n) {
    await until(`question ${n}`, (shown, number) => shown.getElementById('Label6').textContent === String(number), n);
    const text = await page.evaluate(() =>
      document.getElementById('content').contentDocument.getElementById('Label1').textContent);
    const question = expected.bank.find((q) => q.questionText === text);
    assert.ok(question, `Label1 shows a question of the record: ${text}`);
    await press(`#Option${question.answerSlot} input`);
    await press('#Command2');
    await until(`the check of question ${n}`, (shown, accepted) =>
      shown.getElementById('Label7').textContent === accepted, expected.answerAccepted);
    if (n < count) await press('#Command4');
  }
}

const boxShows = (text) => until(`the box "${text}"`, (shown, wanted) =>
  shown.getElementById('Box').open && shown.getElementById('BoxText').textContent === wanted, text);

test('a grade in the player\'s frame is committed before its box and finished at the end', async () => {
  const started = await launched();
  await answerRightly(5);
  const before = commits.length;
  await press('#Command3');
  await boxShows('Покажите результат учителю');
  assert.deepEqual(callsOf(await calls()), [...Entry12, ...grade12('100')]);
  assert.equal(commits.length, before + 1);
  assert.deepEqual([stored().raw, stored().status], ['100', 'completed']);
  await press('#BoxOk');
  await until('the box closes', (shown) => !shown.getElementById('Box').open);
  await press('#Command3');
  await until('the end', (shown) => !shown.getElementById('Ended').hidden);
  assert.deepEqual(callsOf(await calls()), [...Entry12, ...grade12('100'), ...Finish12]);
  const record = stored();
  assert.deepEqual([record.raw, record.min, record.max, record.status], ['100', '0', '100', 'completed']);
  assertTime(record.time, started);
});

test('a page left in the middle of the test (pagehide) finishes the session, incomplete', async () => {
  await launched();
  await answerRightly(2);
  const beacon = committed(commits.length + 1);
  await page.evaluate(() => { document.getElementById('content').src = 'about:blank'; });
  await beacon;
  assert.deepEqual(callsOf(await calls()),
    [...Entry12, ['LMSSetValue', 'cmi.core.lesson_status', 'incomplete'], ...Leave12]);
  assert.deepEqual([stored().raw, stored().status], ['', 'incomplete']);
});
