'use strict';
// The SCORM package in Firefox ESR and in WebKitGTK (ENGINE, engines.js) as in Chromium: the
// player's frame finds scorm-again, the grade is committed before its box and finished at the end,
// a page left in the middle of the test finishes its session "incomplete", and a relaunch keeps
// the attempt's first grade. The test is driven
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

// The player with the package in its frame, given what the platform has stored of the attempt.
async function launched(entry) {
  const started = Date.now();
  const query = new URLSearchParams({ content, launch: 'frame' });
  if (entry) query.set('entry', JSON.stringify(entry));
  await page.goto(`${origin}/host.html?${query}`);
  await until('the program starts', (shown) => {
    const form = shown.getElementById('Form1');
    return !!form && !form.hasAttribute('aria-busy');
  });
  return started;
}

// Starts the test and answers `count` questions, the first `wrong` of them wrongly (the option
// after the right one), leaving the last one checked.
async function answer(count, wrong = 0) {
  await press('#Command1');
  for (let n = 1; n <= count; ++n) {
    await until(`question ${n}`, (shown, number) => shown.getElementById('Label6').textContent === String(number), n);
    const text = await page.evaluate(() =>
      document.getElementById('content').contentDocument.getElementById('Label1').textContent);
    const question = expected.bank.find((q) => q.questionText === text);
    assert.ok(question, `Label1 shows a question of the record: ${text}`);
    await press(`#Option${n <= wrong ? (question.answerSlot % 4) + 1 : question.answerSlot} input`);
    await press('#Command2');
    await until(`the check of question ${n}`, (shown, accepted) =>
      shown.getElementById('Label7').textContent === accepted, expected.answerAccepted);
    if (n < count) await press('#Command4');
  }
}

// Ends a graded test: OK on the grade's box, then the end.
async function endGraded() {
  await press('#BoxOk');
  await until('the box closes', (shown) => !shown.getElementById('Box').open);
  await press('#Command3');
  await until('the end', (shown) => !shown.getElementById('Ended').hidden);
}

const boxShows = (text) => until(`the box "${text}"`, (shown, wanted) =>
  shown.getElementById('Box').open && shown.getElementById('BoxText').textContent === wanted, text);

test('a grade in the player\'s frame is committed before its box and finished at the end', async () => {
  const started = await launched();
  await answer(5);
  const before = commits.length;
  await press('#Command3');
  await boxShows('Покажите результат учителю');
  assert.deepEqual(callsOf(await calls()), [...Entry12, ...grade12('100')]);
  assert.equal(commits.length, before + 1);
  assert.deepEqual([stored().raw, stored().status], ['100', 'completed']);
  await endGraded();
  assert.deepEqual(callsOf(await calls()), [...Entry12, ...grade12('100'), ...Finish12]);
  const record = stored();
  assert.deepEqual([record.raw, record.min, record.max, record.status], ['100', '0', '100', 'completed']);
  assertTime(record.time, started);
});

test('a page left in the middle of the test (pagehide) finishes the session, incomplete', async () => {
  await launched();
  await answer(2);
  const beacon = committed(commits.length + 1);
  await page.evaluate(() => { document.getElementById('content').src = 'about:blank'; });
  await beacon;
  assert.deepEqual(callsOf(await calls()),
    [...Entry12, ['LMSSetValue', 'cmi.core.lesson_status', 'incomplete'], ...Leave12]);
  assert.deepEqual([stored().raw, stored().status], ['', 'incomplete']);
});

test('a relaunch of an attempt completed with a score leaves the first grade standing', async () => {
  await launched();
  await answer(5);
  await press('#Command3');
  await boxShows('Покажите результат учителю');
  await endGraded();
  const entry = Object.fromEntries(Object.entries(commits.at(-1))
    .filter(([name]) => /^cmi\.core\.(lesson_status|score\.)/.test(name)));
  await launched(entry);
  await answer(5, 5);
  await press('#Command3');
  await boxShows('Покажите результат учителю');
  await endGraded();
  assert.deepEqual(callsOf(await calls()), [['LMSInitialize', ''], ['LMSGetValue', 'cmi.core.lesson_status'],
    ['LMSGetValue', 'cmi.core.score.raw'], ...Finish12]);
  assert.deepEqual([stored().raw, stored().status], ['100', 'completed']);
});
