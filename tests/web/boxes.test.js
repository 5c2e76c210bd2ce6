'use strict';
// The four message boxes: title, text with its spaces, icon, OK only, modal over an inert page,
// the clock ticking meanwhile, read as an alert, closed by OK, Enter, Space or Esc.

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  expected, freshPageForEachTest, looks, caption, box, closeBox, click, clickClosingBoxes, questionShown, answerQuestions,
} = require('./page.js');

let page;
freshPageForEachTest((opened) => { page = opened; });

// What opens each box, and the button it comes from.
const boxes = [
  ['chooseAnAnswer', async () => click(page, 'Command2'), 'Command2'],
  ['pressCheck', async () => click(page, 'Command4'), 'Command4'],
  ['pressCheckBeforeExit', async () => click(page, 'Command3'), 'Command3'],
  ['showTheTeacher', async () => { await answerQuestions(page, expected.questionsForAGrade, { part: 'span' }); await click(page, 'Command3'); },
    'Command3'],
];
const closings = ['click', 'Enter', 'Space', 'Escape'];

for (const [index, [message, openIt, from]] of boxes.entries()) {
  test(`the box "${expected.messages[message].prompt}"`, async () => {
    const wanted = expected.messages[message];
    await clickClosingBoxes(page, 'Command1');
    const before = await looks(page);
    await openIt();
    const shown = await box(page);
    assert.deepEqual(shown, {
      modal: true, role: 'alertdialog', title: expected.attentionTitle, text: wanted.prompt,
      icons: [wanted.icon], buttons: ['OK'],
    });
    // The text is drawn with its trailing spaces.
    const widths = await page.evaluate(() => {
      const text = document.getElementById('BoxText');
      const range = document.createRange();
      range.selectNodeContents(text);
      const all = range.getBoundingClientRect().width;
      range.setEnd(text.firstChild, text.textContent.trimEnd().length);
      return [all, range.getBoundingClientRect().width];
    });
    assert.equal(widths[0] > widths[1], wanted.prompt !== wanted.prompt.trimEnd());

    // Over the middle of the window.
    const centres = await page.evaluate(() => [document.getElementById('Box'),
      document.getElementById('Form1')].map((e) => {
      const r = e.getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    }));
    assert.ok(Math.abs(centres[0][0] - centres[1][0]) <= 1 && Math.abs(centres[0][1] - centres[1][1]) <= 1,
      `box at ${centres[0]}, window at ${centres[1]}`);

    // Read as an alert: its title as its name, its text as its description.
    const session = await page.context().newCDPSession(page);
    await session.send('DOM.enable');
    await session.send('Accessibility.enable');
    const { root } = await session.send('DOM.getDocument');
    const { nodeId } = await session.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#Box' });
    const [node] = (await session.send('Accessibility.getPartialAXTree', { nodeId, fetchRelatives: false })).nodes;
    assert.equal(node.role.value, 'alertdialog');
    assert.equal(node.name.value, expected.attentionTitle);
    assert.equal(node.description.value, wanted.prompt.trim());

    // The page beneath takes no click and no key.
    const form = await page.evaluate(() => {
      const r = document.getElementById('Command2').getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    });
    await page.mouse.click(...form);
    for (let i = 0; i < 3; ++i) await page.keyboard.press('Tab');
    assert.ok(await page.evaluate(() => document.getElementById('Box').contains(document.activeElement)));
    assert.deepEqual(await box(page), shown, 'the same one box');

    // The clock goes on while the box is open; the grade's box comes after it stopped.
    if (message !== 'showTheTeacher') {
      const second = await caption(page, 'Label13');
      await page.waitForFunction((s) => document.getElementById('Label13').textContent !== s,
        second, { timeout: 10000 });
    }

    await page.focus('#BoxOk');
    await closeBox(page, closings[index]);
    assert.equal(await box(page), null);
    assert.equal(await page.evaluate(() => document.activeElement.id), from, 'the focus goes back');
    const after = await looks(page);
    if (message === 'showTheTeacher') {
      assert.ok(after.Label14.shown);
    } else {
      for (const name of ['Label4', 'Label6', 'Label7', 'Label14']) {
        assert.deepEqual(after[name], before[name], `${name} as before`);
      }
    }
  });
}

test('each key closes the box as OK does', async () => {
  await clickClosingBoxes(page, 'Command1');
  for (const how of closings) {
    await click(page, 'Command2');
    assert.equal((await box(page)).text, expected.messages.chooseAnAnswer.prompt);
    await closeBox(page, how);
    assert.equal(await box(page), null, how);
  }
});

test('the empty check is counted once its box is closed: moving on is refused until a check', async () => {
  await clickClosingBoxes(page, 'Command1');
  assert.deepEqual((await clickClosingBoxes(page, 'Command2')).map((b) => b.text),
    [expected.messages.chooseAnAnswer.prompt]);
  assert.deepEqual((await clickClosingBoxes(page, 'Command4')).map((b) => b.text),
    [expected.messages.pressCheck.prompt]);
  const question = await questionShown(page);
  await click(page, `Option${question.answerSlot}`);
  assert.deepEqual(await clickClosingBoxes(page, 'Command2'), []);
  assert.equal(await caption(page, 'Label7'), expected.answerAccepted);
  assert.deepEqual(await clickClosingBoxes(page, 'Command4'), []);
  assert.equal(await caption(page, 'Label6'), '2');
});
