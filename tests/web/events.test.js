'use strict';
// One event at a time, however fast the pupil: a press just after a box's OK, before the handler
// that waited for the box has ended, is taken after that handler, not lost and not run inside it;
// the box opens again and again with its OK working.

const test = require('node:test');
const assert = require('node:assert/strict');
const { expected, freshPageForEachTest, box, clickClosingBoxes } = require('./page.js');

let page;
freshPageForEachTest((opened) => { page = opened; });

const centre = (id) => page.evaluate((name) => {
  const r = document.getElementById(name).getBoundingClientRect();
  return [r.left + r.width / 2, r.top + r.height / 2];
}, id);
const pause = (ms) => new Promise((resume) => { setTimeout(resume, ms); });

// A box of this text is open, within a generous bound; polls, as a pupil looks.
async function boxOpens(text, what) {
  await page.waitForFunction((wanted) => {
    const dialog = document.getElementById('Box');
    return dialog.open && document.getElementById('BoxText').textContent === wanted;
  }, text, { timeout: 10000 }).catch(async () => {
    assert.fail(`${what}: no box "${text}", but ${JSON.stringify(await box(page))}`);
  });
}

test('a click at a random moment just after OK or Esc is taken once the box\'s handler has ended', async () => {
  await clickClosingBoxes(page, 'Command1');
  const choose = expected.messages.chooseAnAnswer.prompt;
  const check = expected.messages.pressCheck.prompt;
  // With no answer chosen, Command2 asks for one and then Command4 asks for a check: each press
  // opens its own box, so a lost press or a stuck box shows at once.
  await page.mouse.click(...await centre('Command2'));
  await boxOpens(choose, 'the first check');
  const ok = await centre('BoxOk');
  const next = await centre('Command4');
  const checkAt = await centre('Command2');
  for (let round = 0; round < 32; ++round) {
    const gap = Math.floor(Math.random() * 21);
    const [then, from, wanted] = round % 2 ? [checkAt, 'Command2', choose] : [next, 'Command4', check];
    // Esc closes the box through the browser, whose close event comes a task later.
    const closing = round % 4 < 2 ? 'OK' : 'Esc';
    if (closing === 'OK') await page.mouse.click(...ok);
    else await page.keyboard.press('Escape');
    await pause(gap);
    await page.mouse.click(...then);
    await boxOpens(wanted, `round ${round}: ${from} ${gap} ms after ${closing}`);
  }
  await page.mouse.click(...ok);
  await page.waitForFunction(() => !document.getElementById('Box').open);
});

test('keys right after Enter on OK are taken, each in its turn', async () => {
  await clickClosingBoxes(page, 'Command1');
  const choose = expected.messages.chooseAnAnswer.prompt;
  await page.focus('#Command2');
  await page.keyboard.press('Space');
  await boxOpens(choose, 'the first check');
  for (let round = 0; round < 12; ++round) {
    // The focus goes back to Command2 with the box closed; its key opens the box again.
    await page.keyboard.press('Enter');
    await page.keyboard.press(round % 2 ? 'Enter' : 'Space');
    await boxOpens(choose, `round ${round}`);
  }
  // Two boxes' worth of keys at once: OK, Command2 again, OK again.
  await page.keyboard.press('Enter');
  await page.keyboard.press('Space');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.getElementById('Box').open, null, { timeout: 10000 });
  assert.equal(await page.evaluate(() => document.activeElement.id), 'Command2');
});

test('a press in the moment between the browser closing the box and its close event waits its turn', async () => {
  await clickClosingBoxes(page, 'Command1');
  for (const [from, wanted] of [['Command4', 'pressCheck'], ['Command2', 'chooseAnAnswer'],
    ['Command3', 'pressCheckBeforeExit']]) {
    await page.mouse.click(...await centre('Command2'));
    await boxOpens(expected.messages.chooseAnAnswer.prompt, 'the check');
    // As Esc does: the browser closes the box, and its close event comes a task later.
    await page.evaluate((id) => {
      document.getElementById('Box').close();
      document.getElementById(id).click();
    }, from);
    await boxOpens(expected.messages[wanted].prompt, `${from} in the gap`);
    await page.mouse.click(...await centre('BoxOk'));
    await page.waitForFunction(() => !document.getElementById('Box').open);
  }
});
