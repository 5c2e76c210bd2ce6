'use strict';
// Whole tests on the page: one with the mouse and one with the keyboard, the grades, the ends,
// what a screen reader hears, and two pages opened in the same millisecond.

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  expected, launch, open, looks, caption, box, closeBox, click, clickClosingBoxes, questionShown, wrongSlot, answerQuestions,
  gradeFor,
} = require('./page.js');

const Options = ['Option1', 'Option2', 'Option3', 'Option4'];
const QuestionCount = expected.bank.length;

let browser;
test.before(async () => { browser = await launch(); });
test.after(() => browser.close());

async function opened(options) {
  const page = await open(browser, options);
  // Everything read out to a screen reader, in order.
  await page.evaluate(() => {
    window.heard = [];
    const announcer = document.getElementById('Announcer');
    new MutationObserver(() => window.heard.push(announcer.textContent))
      .observe(announcer, { childList: true, characterData: true, subtree: true });
  });
  return page;
}

async function finish(page) {
  assert.deepEqual(page.errors, []);
  await page.context().close();
}

// The page after the end: the window gone, the notice shown, nothing reacting.
async function assertEnded(page) {
  const ended = await page.evaluate(() => ({
    window: document.getElementById('Form1').checkVisibility(),
    notice: document.getElementById('Ended').checkVisibility(),
    text: document.getElementById('Ended').textContent,
  }));
  assert.equal(ended.window, false, 'the window has gone');
  assert.equal(ended.notice, true, 'the pupil sees that the test is over');
  assert.equal(await box(page), null);
}

test('a whole test with the mouse', async () => {
  const page = await opened();
  await clickClosingBoxes(page, 'Command1');
  let seen = await looks(page);
  assert.equal(seen.Label6.caption, '1');
  assert.equal(seen.Label8.caption, expected.outOfQuestions);
  assert.equal(seen.Frame1.caption, expected.frameCaption);
  assert.equal(seen.Label7.caption, '');
  assert.ok(!seen.Command1.shown && seen.Command4.shown);
  assert.deepEqual({ left: seen.Picture1.left, top: seen.Picture1.top }, expected.outOfSightPixels);
  // The options in one of the three arrangements, in rows from the top.
  const rows = [...Options].sort((a, b) => seen[a].top - seen[b].top);
  assert.ok(expected.arrangements.some((a) => a.rows.join() === rows.join()), rows.join());
  assert.deepEqual(rows.map((o) => [seen[o].left, seen[o].top]),
    [[24, 24], ...expected.movedOptionTopsPixels.map((t) => [expected.movedOptionLeftPixels, t])]);
  for (const option of Options) assert.ok(seen[option].shown && !seen[option].selected, option);

  const wrongAt = new Set([3, 8, 15]);
  const texts = new Set();
  let errors = 0;
  for (let n = 1; n <= QuestionCount; ++n) {
    const question = await questionShown(page);
    texts.add(question.questionText);
    seen = await looks(page);
    Options.forEach((o, i) => assert.equal(seen[o].caption, question.optionText[i], `${n}: ${o}`));
    const slot = wrongAt.has(n) ? wrongSlot(question) : question.answerSlot;
    await click(page, `Option${slot}`, n % 2 ? 'span' : 'input');
    seen = await looks(page);
    assert.deepEqual(Options.filter((o) => seen[o].selected), [`Option${slot}`]);
    assert.deepEqual(await clickClosingBoxes(page, 'Command2'), []);
    if (wrongAt.has(n)) ++errors;
    assert.equal(await caption(page, 'Label4'), String(errors));
    assert.equal(await caption(page, 'Label7'), expected.answerAccepted);
    if (n === QuestionCount) break;
    assert.deepEqual(await clickClosingBoxes(page, 'Command4'), []);
    seen = await looks(page);
    assert.equal(seen.Label6.caption, String(n + 1));
    assert.equal(seen.Label7.caption, '');
    assert.deepEqual(Options.filter((o) => seen[o].selected), []);
  }
  assert.equal(texts.size, QuestionCount, 'every question once');
  // At the last question Command4 stands out of the window, out of the mouse's reach.
  seen = await looks(page);
  assert.deepEqual({ left: seen.Command4.left, top: seen.Command4.top }, expected.outOfSightPixels);

  assert.deepEqual((await clickClosingBoxes(page, 'Command3')).map((b) => b.text),
    [expected.messages.showTheTeacher.prompt]);
  seen = await looks(page);
  const grade = expected.gradeTexts[gradeFor(QuestionCount, QuestionCount - errors) - 2];
  assert.equal(seen.Label14.caption, grade);
  assert.ok(seen.Label14.shown && !seen.Command4.shown && !seen.Label7.shown);

  // Heard: every question as it came, the error count after each wrong answer, the grade.
  const heard = await page.evaluate(() => window.heard);
  const errorsWord = expected.controls.find((c) => c.name === 'Label3').caption;
  assert.equal(heard.filter((h) => texts.has(h)).length, QuestionCount);
  assert.deepEqual(heard.filter((h) => h.startsWith(errorsWord)),
    Array.from({ length: QuestionCount }, (_, i) => `${errorsWord} ${[...wrongAt].filter((w) => w <= i + 1).length}`));
  assert.equal(heard[heard.length - 1], grade);

  // After the grade a check changes nothing; the next Command3 ends the program.
  const before = await looks(page);
  assert.deepEqual(await clickClosingBoxes(page, 'Command2'), []);
  assert.deepEqual(await looks(page), before);
  assert.deepEqual(await clickClosingBoxes(page, 'Command3'), []);
  await assertEnded(page);
  await finish(page);
});

// Presses Tab (or Shift+Tab) until the focus is on the control, as a pupil would; fails if a
// whole round of stops passes without it.
async function tabTo(page, name, key = 'Tab') {
  for (let i = 0; i < 12; ++i) {
    const at = await page.evaluate(() => {
      const control = document.activeElement && document.activeElement.closest('#Form1 [id]');
      return control && (control.classList.contains('option') ? 'options' : control.id);
    });
    if (at === name) return;
    await page.keyboard.press(key);
  }
  throw new Error(`Tab never reaches ${name}`);
}

const focusedOption = (page) =>
  page.evaluate(() => document.activeElement.closest('.option').id);

test('a whole test with the keyboard', async () => {
  const page = await opened();
  await page.keyboard.press('Space');
  assert.equal(await caption(page, 'Label6'), '1');
  let errors = 0;
  for (let n = 1; n <= QuestionCount; ++n) {
    const question = await questionShown(page);
    const wanted = `Option${n === 5 ? wrongSlot(question) : question.answerSlot}`;
    await tabTo(page, 'options');
    // The arrows select as they move; Space selects the first one the Tab lands on.
    await page.keyboard.press('Space');
    for (let i = 0; i < 4 && (await focusedOption(page)) !== wanted; ++i) {
      await page.keyboard.press('ArrowDown');
    }
    const seen = await looks(page);
    assert.deepEqual(Options.filter((o) => seen[o].selected), [wanted]);
    await tabTo(page, 'Command2');
    await page.keyboard.press('Enter');
    assert.equal(await box(page), null);
    if (n === 5) ++errors;
    assert.equal(await caption(page, 'Label4'), String(errors));
    await tabTo(page, 'Command4');
    await page.keyboard.press('Space');
    assert.equal(await box(page), null);
    // At the last question the button stands off the window, still a stop: nothing to move to.
    assert.equal(await caption(page, 'Label6'), String(Math.min(n + 1, QuestionCount)));
  }
  await tabTo(page, 'Command3', 'Shift+Tab');
  await page.keyboard.press('Enter');
  assert.equal((await box(page)).text, expected.messages.showTheTeacher.prompt);
  await closeBox(page, 'Enter');
  assert.equal(await caption(page, 'Label14'),
    expected.gradeTexts[gradeFor(QuestionCount, QuestionCount - errors) - 2]);
  await page.keyboard.press('Space');
  await assertEnded(page);
  await finish(page);
});

test('Enter, Esc and Space with nothing focused do nothing', async () => {
  const page = await opened();
  await clickClosingBoxes(page, 'Command1');
  // The click's button went: the focus is on no control, and Tab would start from the first.
  assert.equal(await page.evaluate(() => !document.activeElement.closest('#Form1 [id]')), true);
  const before = await looks(page);
  for (const key of ['Enter', 'Escape', 'Space']) {
    await page.keyboard.press(key);
    assert.equal(await box(page), null, key);
  }
  assert.deepEqual(await looks(page), before);
  await finish(page);
});

// Questions reached, wrong answers, the grade: the bounds of each grade among them.
const grades = [
  [5, 0], [5, 1], [5, 2], [5, 3], [5, 5], [6, 3], [10, 1], [20, 5], [22, 2], [22, 3], [22, 11], [22, 12],
];
for (const [reached, wrong] of grades) {
  test(`the grade for ${reached - wrong} right of ${reached}`, async () => {
    const page = await opened();
    await clickClosingBoxes(page, 'Command1');
    await answerQuestions(page, reached, { wrong });
    assert.equal(await caption(page, 'Label4'), String(wrong));
    assert.equal((await clickClosingBoxes(page, 'Command3')).length, 1);
    assert.equal(await caption(page, 'Label14'), expected.gradeTexts[gradeFor(reached, reached - wrong) - 2]);
    await finish(page);
  });
}

test('fewer than five questions: Command3 ends the program at once, without a grade', async () => {
  const page = await opened();
  await clickClosingBoxes(page, 'Command1');
  await answerQuestions(page, expected.questionsForAGrade - 1);
  assert.deepEqual(await clickClosingBoxes(page, 'Command3'), []);
  await assertEnded(page);
  await finish(page);
});

test('Command3 before the start ends the program at once', async () => {
  const page = await opened();
  assert.deepEqual(await clickClosingBoxes(page, 'Command3'), []);
  await assertEnded(page);
  await finish(page);
});

test('two pages opened in the same millisecond draw different tests', async () => {
  const time = Date.UTC(2026, 8, 1, 8, 0, 0);
  const draws = [];
  for (let i = 0; i < 2; ++i) {
    const page = await opened({ time });
    await clickClosingBoxes(page, 'Command1');
    const seen = await looks(page);
    const drawn = [[...Options].sort((a, b) => seen[a].top - seen[b].top).join()];
    for (let n = 1; n <= 4; ++n) {
      const question = await questionShown(page);
      drawn.push(question.questionText);
      await click(page, `Option${question.answerSlot}`);
      await clickClosingBoxes(page, 'Command2');
      await clickClosingBoxes(page, 'Command4');
    }
    draws.push(drawn);
    await finish(page);
  }
  assert.notDeepEqual(draws[0], draws[1]);
});
