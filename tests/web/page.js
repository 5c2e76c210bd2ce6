'use strict';
// What the page's tests share: Debian's chromium started headless on a profile of its own, the
// built page opened from file://, the record (tests/expected, as JSON), and the pupil's hands.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const test = require('node:test');
const { chromium } = require('playwright-core');

const expected = JSON.parse(fs.readFileSync(process.env.EXPECTED, 'utf8'));
const pageUrl = pathToFileURL(process.env.PAGE).href;

// The chromium on the PATH, or the one CHROMIUM names.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('no chromium on the PATH (apt-get install chromium, or set CHROMIUM)');
}

// Playwright gives every launch a new, empty profile and removes it at close. The machine's
// network is closed: nothing of chromium's own may try it.
function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--no-first-run', '--disable-gpu'],
  });
}

// For a test file whose every test wants the page just opened: one browser for the file, a fresh
// page in a context of its own for each test, handed to `use`; a test passes only if the page
// reported no error, and its context is closed after it.
function freshPageForEachTest(use) {
  let browser;
  let page;
  test.before(async () => { browser = await launch(); });
  test.after(() => browser.close());
  test.beforeEach(async () => {
    page = await open(browser);
    use(page);
  });
  test.afterEach(async () => {
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
}

// Opens the page (or another built the same way) in a context of its own and waits until the
// program takes events; `mobile` lays it out as a phone's browser does, `touch` gives it a touch
// screen. With `time`,
// the page's clock is a fake one, stopped a second after that time, moved on only by the test,
// and left at the moment the program started. Every error the page
// reports is kept in page.errors.
async function open(browser, {
  dpr = 1, time, viewport = { width: 1000, height: 700 }, url = pageUrl, mobile = false, touch = false,
} = {}) {
  const context = await browser.newContext({
    viewport, deviceScaleFactor: dpr, isMobile: mobile, hasTouch: touch,
  });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  if (time !== undefined) {
    await page.clock.install({ time });
    await page.clock.pauseAt(time + 1000);
  }
  await page.goto(url);
  if (time === undefined) {
    await page.waitForSelector('#Form1:not([aria-busy])', { state: 'attached' });
    return page;
  }
  // The program starts just after the first frame, which the stopped clock holds back: a
  // millisecond at a time up to the start, so that the test knows the moment the window opened.
  const busy = () => page.evaluate(() => document.getElementById('Form1').hasAttribute('aria-busy'));
  for (let step = 0; await busy(); ++step) {
    if (step === 1000) throw new Error('the program did not start within a second');
    await page.clock.runFor(1);
  }
  return page;
}

// What the pupil sees of every control: place within its container, shown, caption, selection.
function looks(page) {
  return page.evaluate(() => {
    const seen = {};
    for (const element of document.querySelectorAll('#Form1 [id]')) {
      const container = element.parentElement.closest('#Form1, fieldset');
      const shown = element.checkVisibility();
      // A hidden control keeps its place: measured shown for a moment, never drawn so.
      const hidden = element.hidden;
      element.hidden = false;
      const box = element.getBoundingClientRect();
      element.hidden = hidden;
      const within = container.getBoundingClientRect();
      const holder = element.querySelector(':scope > legend, :scope > span') || element;
      const input = element.classList.contains('option') ? element.querySelector('input') : null;
      seen[element.id] = {
        left: box.left - within.left,
        top: box.top - within.top,
        width: box.width,
        height: box.height,
        shown,
        caption: holder.textContent,
        selected: input ? input.checked : undefined,
        enabled: !element.disabled,
      };
    }
    return seen;
  });
}

function caption(page, name) {
  return page.evaluate((id) => {
    const element = document.getElementById(id);
    return (element.querySelector(':scope > legend, :scope > span') || element).textContent;
  }, name);
}

// The message box, if one is open: what it shows.
function box(page) {
  return page.evaluate(() => {
    const dialog = document.getElementById('Box');
    if (!dialog.open) return null;
    const icons = [...dialog.querySelectorAll('svg')].filter((icon) => icon.checkVisibility());
    return {
      modal: dialog.matches(':modal'),
      role: dialog.getAttribute('role'),
      title: document.getElementById('BoxTitle').textContent,
      text: document.getElementById('BoxText').textContent,
      icons: icons.map((icon) => (icon.id === 'BoxQuestion' ? 'question' : 'information')),
      buttons: [...dialog.querySelectorAll('button')].filter((b) => b.checkVisibility())
        .map((b) => b.textContent),
    };
  });
}

// Closes the open box with a click on OK, as the pupil would, or with a key, and waits for its
// close event, after whose first listener the handler that waited for the box has run to its end.
// Waits without polling, so that it works on a page whose clock is stopped.
async function closeBox(page, how = 'click') {
  await page.evaluate(() => {
    const dialog = document.getElementById('Box');
    dialog.closing = new Promise((closed) => dialog.addEventListener('close', closed, { once: true }));
  });
  if (how === 'click') await page.click('#BoxOk');
  else await page.keyboard.press(how);
  await page.evaluate(() => document.getElementById('Box').closing);
}

// A click on a control that the pupil sees and can reach; the caption or the mark of an option.
async function click(page, name, part) {
  const selector = part ? `#${name} ${part}` : `#${name}`;
  await page.click(selector);
}

// Clicks and closes every box the click opens; returns what the boxes showed.
async function clickClosingBoxes(page, name, part) {
  await click(page, name, part);
  const shown = [];
  // A box opens within the click's task, before its handler returns to the browser.
  for (let seen = await box(page); seen; seen = await box(page)) {
    shown.push(seen);
    await closeBox(page);
  }
  return shown;
}

// The question on display, from the record's bank: its entry by the text in Label1.
async function questionShown(page) {
  const text = await caption(page, 'Label1');
  const question = expected.bank.find((q) => q.questionText === text);
  if (!question) throw new Error(`Label1 shows no question of the record: ${JSON.stringify(text)}`);
  return question;
}

// A wrong answer to the question: the option after the right one.
const wrongSlot = (question) => (question.answerSlot % 4) + 1;

// Answers the question on display and moves on, `count` times, leaving the last one answered: the
// first `wrong` ones wrongly, the others rightly, the option clicked on its `part`. A check of a
// chosen answer and the move after it open no box.
async function answerQuestions(page, count, { wrong = 0, part } = {}) {
  for (let n = 1; n <= count; ++n) {
    const question = await questionShown(page);
    const slot = n <= wrong ? wrongSlot(question) : question.answerSlot;
    await click(page, `Option${slot}`, part);
    assert.deepEqual(await clickClosingBoxes(page, 'Command2'), [], `the check of question ${n}`);
    if (n < count) {
      assert.deepEqual(await clickClosingBoxes(page, 'Command4'), [], `the move after question ${n}`);
    }
  }
}

// The grade for `right` right answers of `reached`, from the record's exact fractions.
function gradeFor(reached, right) {
  return expected.grades[reached][right];
}

module.exports = {
  expected, pageUrl, launch, open, freshPageForEachTest, looks, caption, box, closeBox,
  click, clickClosingBoxes, questionShown, wrongSlot, answerQuestions, gradeFor,
};
