'use strict';
// The SCORM 1.2 package under a real run-time: scorm-again as the learning platform, in a player
// page (scorm_host.html) served on the loopback with the package unpacked beside it and launched by
// its manifest, in the player's frame or in a window the player opens. What the platform records
// is checked against the grade's rule; where the page cannot reach a platform it reports nothing
// and works as it does alone.

const test = require('node:test');
const assert = require('node:assert/strict');
const { pathToFileURL } = require('node:url');
const {
  launch, box, closeBox, click, clickClosingBoxes, answerQuestions, gradeFor, caption,
} = require('./page.js');
const {
  site, content, commits, committed, serve, end, stored, assertTime, callsOf, Entry12, Finish12, Leave12, grade12,
} = require('./scorm_platform.js');

const Ready = '#Form1:not([aria-busy])';

let origin;
let browser;
test.before(async () => {
  origin = await serve();
  browser = await launch();
});
test.after(async () => {
  await browser.close();
  end();
});

// A player opened in a context of its own, its content started; `messages` holds everything
// every page of the context wrote to the console or threw.
async function play({ version = '1.2', launch: where = 'frame', entry, initialize, sandbox, base = origin,
  contentAt = content } = {}) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 800 } });
  const messages = [];
  const listen = (page) => {
    page.on('pageerror', (error) => messages.push(`${page.url()}: ${error.message}`));
    page.on('console', (message) => messages.push(`${message.type()}: ${message.text()}`));
  };
  context.on('page', listen);
  const query = new URLSearchParams({ version, content: contentAt, launch: where });
  if (entry) query.set('entry', JSON.stringify(entry));
  if (initialize) query.set('initialize', initialize);
  const host = await context.newPage();
  if (sandbox) {
    await host.route(/host\.html/, async (route) => {
      const response = await route.fetch();
      const text = (await response.text()).replace('<iframe ', '<iframe sandbox="allow-scripts" ');
      await route.fulfill({ response, body: text });
    });
  }
  const started = Date.now();
  await host.goto(`${base}/host.html?${query}`);
  let window;
  if (where === 'window') {
    [window] = await Promise.all([context.waitForEvent('page'), host.click('#open')]);
  } else {
    window = await (await host.$('#content')).contentFrame();
  }
  await window.waitForSelector(Ready, { state: 'attached' });
  const calls = () => host.evaluate(() => window.calls.map((call) => call.map(String)));
  return { context, host, window, messages, calls, started };
}

// The grade a teacher's platform shows with the letters 5, 4, 3, 2 from 90, 75 and 50 per cent.
function letter(raw) {
  const percent = Number(raw);
  return percent >= 90 ? 5 : percent >= 75 ? 4 : percent >= 50 ? 3 : 2;
}

// The press that ends the program: a frame then shows that the test is over, and a window the
// player opened closes itself, so there the press is made by the page a moment after this call,
// which a closed page could not answer.
async function pressEnd(window, where = 'frame') {
  if (where !== 'window') {
    await click(window, 'Command3');
    await window.waitForSelector('#Ended:not([hidden])');
    return;
  }
  const closed = window.waitForEvent('close');
  await window.evaluate(() => { setTimeout(() => document.getElementById('Command3').click()); });
  await closed;
}

// Starts the test and answers `reached` questions, the first `wrong` of them wrongly.
async function answer(window, reached, wrong) {
  assert.deepEqual(await clickClosingBoxes(window, 'Command1'), []);
  await answerQuestions(window, reached, { wrong });
}

// Percent right, rounded to 2 decimals, as the platform should have it.
const Runs = [
  { reached: 10, wrong: 1, raw: '90' },
  { reached: 9, wrong: 1, raw: '88.89' },
  { reached: 20, wrong: 5, raw: '75' },
  { reached: 22, wrong: 6, raw: '72.73' },
  { reached: 6, wrong: 3, raw: '50' },
  { reached: 22, wrong: 2, raw: '90.91' },
  { reached: 7, wrong: 4, raw: '42.86' },
  { reached: 5, wrong: 0, raw: '100' },
  { reached: 5, wrong: 5, raw: '0' },
];

for (const [index, run] of Runs.entries()) {
  const where = index === 0 ? 'window' : 'frame';
  test(`${run.wrong} wrong of ${run.reached}, in a ${where}: the platform records ${run.raw}`, async () => {
    const { context, window, messages, calls, started } = await play({ launch: where });
    await answer(window, run.reached, run.wrong);
    const committedBefore = commits.length;
    await click(window, 'Command3');
    // The box is open: the grade is committed already, before the pupil has read it.
    assert.equal((await box(window)).text, 'Покажите результат учителю');
    assert.deepEqual(callsOf(await calls()), [...Entry12, ...grade12(run.raw)]);
    const committed = commits.slice(committedBefore);
    assert.equal(committed.length, 1);
    assert.equal(committed[0]['cmi.core.score.raw'], run.raw);
    assert.equal(committed[0]['cmi.core.lesson_status'], 'completed');
    const shown = await caption(window, 'Label14');
    const grade = gradeFor(run.reached, run.reached - run.wrong);
    assert.equal(shown, `Ваша оценка: ${grade}`);
    assert.equal(letter(run.raw), grade, 'the platform\'s letter is the window\'s grade');

    await closeBox(window);
    await pressEnd(window, where);
    assert.deepEqual(callsOf(await calls()), [...Entry12, ...grade12(run.raw), ...Finish12]);
    const record = stored();
    assert.deepEqual({ ...record, time: undefined },
      { raw: run.raw, min: '0', max: '100', status: 'completed', time: undefined });
    assertTime(record.time, started);
    assert.deepEqual(messages, []);
    await context.close();
  });
}

test('an end before a grade leaves the attempt incomplete, and a later leave sends nothing more', async () => {
  const { context, host, window, messages, calls } = await play();
  await answer(window, 3, 1);
  await pressEnd(window);
  const session = [...Entry12, ['LMSSetValue', 'cmi.core.lesson_status', 'incomplete'], ...Finish12];
  assert.deepEqual(callsOf(await calls()), session);
  assert.deepEqual([stored().raw, stored().status], ['', 'incomplete']);
  await host.evaluate(() => new Promise((gone) => {
    const frame = document.getElementById('content');
    frame.onload = gone;
    frame.src = 'about:blank';
  }));
  assert.deepEqual(callsOf(await calls()), session);
  assert.deepEqual(messages, []);
  await context.close();
});

// The browser refuses a synchronous request while a page goes: no commit then, and the
// run-time's finish sends the attempt as a beacon.
test('a page left in the middle of the test (pagehide) finishes the session, incomplete', async () => {
  const { context, host, window, messages, calls, started } = await play();
  await answer(window, 2, 0);
  const beacon = committed(commits.length + 1);
  await host.evaluate(() => new Promise((gone) => {
    const frame = document.getElementById('content');
    frame.onload = gone;
    frame.src = 'about:blank';
  }));
  assert.deepEqual(callsOf(await calls()),
    [...Entry12, ['LMSSetValue', 'cmi.core.lesson_status', 'incomplete'], ...Leave12]);
  await beacon;
  const record = stored();
  assert.deepEqual([record.raw, record.status], ['', 'incomplete']);
  assertTime(record.time, started);
  assert.deepEqual(messages, []);
  await context.close();
});

test('a relaunch of an attempt completed with a score leaves the first grade standing', async () => {
  const first = await play();
  await answer(first.window, 10, 0);
  await clickClosingBoxes(first.window, 'Command3');
  await pressEnd(first.window);
  await first.context.close();
  const kept = stored();
  assert.deepEqual([kept.raw, kept.status], ['100', 'completed']);

  // The platform hands the same attempt to the next launch as it stored it.
  const entry = Object.fromEntries(Object.entries(commits.at(-1))
    .filter(([name]) => /^cmi\.core\.(lesson_status|score\.)/.test(name)));
  const { context, window, messages, calls } = await play({ entry });
  await answer(window, 5, 5);
  await clickClosingBoxes(window, 'Command3');
  assert.equal(await caption(window, 'Label14'), 'Ваша оценка: 2');
  await pressEnd(window);
  assert.deepEqual(callsOf(await calls()), [['LMSInitialize', ''], ['LMSGetValue', 'cmi.core.lesson_status'],
    ['LMSGetValue', 'cmi.core.score.raw'], ...Finish12]);
  assert.deepEqual([stored().raw, stored().status], ['100', 'completed']);
  assert.deepEqual(messages, []);
  await context.close();
});

test('the tab closed while the grade box is open keeps the grade', async () => {
  const { host, window, messages } = await play();
  await answer(window, 8, 2);
  await click(window, 'Command3');
  assert.equal((await box(window)).text, 'Покажите результат учителю');
  assert.deepEqual([stored().raw, stored().status], ['75', 'completed']);
  const beacon = committed(commits.length + 1);
  await host.close({ runBeforeUnload: false });
  await beacon;
  // The finish's commit holds it too.
  const record = stored();
  assert.deepEqual([record.raw, record.status], ['75', 'completed']);
  assert.deepEqual(messages, []);
});

test('SCORM 2004 where only its API is found', async () => {
  const { context, window, messages, calls, started } = await play({ version: '2004' });
  await answer(window, 9, 1);
  await clickClosingBoxes(window, 'Command3');
  await pressEnd(window);
  assert.deepEqual(callsOf(await calls()), [['Initialize', ''], ['GetValue', 'cmi.completion_status'],
    ['SetValue', 'cmi.score.min', '0'], ['SetValue', 'cmi.score.max', '100'], ['SetValue', 'cmi.score.raw', '88.89'],
    ['SetValue', 'cmi.score.scaled', '0.8889'], ['SetValue', 'cmi.completion_status', 'completed'],
    ['SetValue', 'cmi.session_time', 'TIME'], ['Commit', ''],
    ['SetValue', 'cmi.session_time', 'TIME'], ['Commit', ''], ['Terminate', '']]);
  const record = stored('2004');
  assert.deepEqual({ ...record, time: undefined },
    { raw: '88.89', min: '0', max: '100', scaled: '0.8889', status: 'completed', time: undefined });
  assertTime(record.time, started);
  assert.deepEqual(messages, []);
  await context.close();
});

test('a platform whose LMSInitialize fails hears nothing more', async () => {
  const { context, window, messages, calls } = await play({ initialize: 'fails' });
  await answer(window, 5, 1);
  await clickClosingBoxes(window, 'Command3');
  await pressEnd(window);
  assert.deepEqual(await calls(), [['LMSInitialize', '', 'false']]);
  assert.deepEqual(messages, []);
  await context.close();
});

// Where the page cannot reach the platform's API, or there is none, it calls nothing, and the
// console has only what the browser says of the page anyway: that a tab it did not open stays at
// the end, and that the box's button takes no autofocus in a frame of another origin.
const Browsers = [/^warning: Scripts may close only the windows that were opened by them\.$/,
  /^error: Blocked autofocusing on a <button> element in a cross-origin subframe\.$/];
const Unreachable = [
  { name: 'a frame of a player from file://', where: 'frame', base: 'file' },
  { name: 'a frame of another origin', where: 'frame', other: true },
  { name: 'a window opened by a player of another origin', where: 'window', other: true },
  { name: 'a sandboxed frame', where: 'frame', sandbox: true },
  { name: 'the page alone over http', alone: true },
  { name: 'the page alone from file://', alone: true, base: 'file' },
];

for (const { name, where, base, other, sandbox, alone } of Unreachable) {
  test(`${name}: nothing reported, nothing failed`, async () => {
    const root = base === 'file' ? pathToFileURL(site).href : origin;
    let context;
    let window;
    let messages;
    let calls = async () => [];
    if (alone) {
      context = await browser.newContext();
      window = await context.newPage();
      messages = [];
      window.on('pageerror', (error) => messages.push(error.message));
      window.on('console', (message) => messages.push(`${message.type()}: ${message.text()}`));
      await window.goto(`${root}/${content}`);
      await window.waitForSelector(Ready, { state: 'attached' });
    } else {
      const contentAt = other ? `${origin.replace('127.0.0.1', 'localhost')}/${content}` : content;
      ({ context, window, messages, calls } = await play({ launch: where, base: root, contentAt, sandbox }));
    }
    await answer(window, 6, 1);
    assert.deepEqual((await clickClosingBoxes(window, 'Command3')).map((b) => b.text), ['Покажите результат учителю']);
    assert.equal(await caption(window, 'Label14'), `Ваша оценка: ${gradeFor(6, 5)}`);
    await pressEnd(window, where);
    assert.deepEqual(await calls(), []);
    assert.deepEqual(messages.filter((m) => !Browsers.some((said) => said.test(m))), []);
    await context.close();
  });
}
