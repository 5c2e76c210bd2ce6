'use strict';
// The browser's side of the random plays, on a thread of its own so that the play (web_probe.cpp,
// on node's main thread) can wait for each answer: opens the play's page for a seed, does the
// pupil's moves on it and answers with what the page then shows.

const { workerData } = require('node:worker_threads');
const { pathToFileURL } = require('node:url');
const { launch, open, box, closeBox } = require('./page.js');
const { firefoxPlays } = require('./engines.js');

const Second = 1000;
const signal = new Int32Array(workerData.signal);
const port = workerData.port;
let browser;
let page;
let aim;

// The same aims on every run of a seed: a point of an option's mark or of its caption, anywhere
// on a button.
function aims(seed) {
  let state = (seed ^ 0x5851f42d) >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// What the page shows: every control (shown within the window, caption, selection, place and
// size within its container, within the mouse's reach, a stop of the keyboard's), the window,
// the timer, the end, the test run and the draws, and the boxes of the last move.
function read(boxes) {
  return page.evaluate((boxesShown) => {
    const form = document.getElementById('Form1');
    const shown = form.checkVisibility();
    const inWindow = (control) => {
      for (let e = control; e !== form; e = e.parentElement) if (e.hidden) return false;
      return true;
    };
    // Seen where it stands, inside the window and not covered there: the middle of a button or
    // of an option's mark.
    const frame = form.getBoundingClientRect();
    const clickable = (control) => {
      const part = control.classList.contains('option') ? control.querySelector('input') : control;
      if (!control.checkVisibility()) return false;
      const r = part.getBoundingClientRect();
      const x = r.left + r.width / 2;
      const y = r.top + r.height / 2;
      if (x < frame.left || x >= frame.right || y < frame.top || y >= frame.bottom) return false;
      const hit = document.elementFromPoint(x, y);
      return !!hit && hit.closest('#Form1 [id]') === control;
    };
    const reach = {};
    for (const control of form.querySelectorAll('[id]')) reach[control.id] = clickable(control);
    // Places as the window has them, also once it has gone.
    const gone = form.hidden;
    form.hidden = false;
    const controls = {};
    for (const control of form.querySelectorAll('[id]')) {
      const container = control.parentElement.closest('#Form1, fieldset').getBoundingClientRect();
      const hidden = control.hidden;
      control.hidden = false;
      const r = control.getBoundingClientRect();
      control.hidden = hidden;
      const holder = control.querySelector(':scope > legend, :scope > span') || control;
      const input = control.classList.contains('option') ? control.querySelector('input') : null;
      const focusable = input || control;
      controls[control.id] = {
        caption: holder.textContent,
        shown: inWindow(control),
        selected: !!(input && input.checked),
        left: Math.round(r.left - container.left),
        top: Math.round(r.top - container.top),
        width: Math.round(r.width),
        height: Math.round(r.height),
        clickable: reach[control.id],
        key: shown && inWindow(control) && !control.disabled && focusable.tabIndex >= 0,
      };
    }
    form.hidden = gone;
    const fields = Module._play_state() / 4;
    const f = Array.from(HEAP32.subarray(fields, fields + 33));
    return {
      shown,
      timer: window.playTimerRunning(),
      ended: document.getElementById('Ended').checkVisibility(),
      controls,
      state: {
        QuestionNumber: f[0], ErrorCount: f[1], CheckedCount: f[2], EmptyCheckCount: f[3],
        ExitPressCount: f[4], LayoutRoll: f[5], StartCount: f[6], ElapsedSeconds: f[7],
        QuestionOrder: f.slice(8, 30),
      },
      draws: { taken: f[30], seedings: f[31], beforeSeeding: f[32] },
      boxes: boxesShown,
    };
  }, boxes).then((seen) => {
    seen.trouble = page.errors.splice(0).join('\n');
    return seen;
  });
}

// Closes every box that is open, by its OK button, after the ticks that fall while the first
// is open; what they showed.
async function closingBoxes(ticksInBox) {
  const boxes = [];
  for (let shown = await box(page); shown && boxes.length < 4; shown = await box(page)) {
    boxes.push({
      title: shown.title, text: shown.text, okOnly: shown.buttons.join() === 'OK',
      icon: shown.icons.length === 1 ? shown.icons[0] : 'other',
    });
    if (boxes.length === 1) for (let t = 0; t < ticksInBox; ++t) await page.clock.runFor(Second);
    await closeBox(page);
  }
  return boxes;
}

const moves = {
  async open(seed) {
    if (page) await page.context().close();
    aim = aims(seed);
    const where = {
      time: Date.UTC(2026, 8, 1, 8, 0, 0), url: `${pathToFileURL(process.env.PLAY_PAGE).href}#seed=${seed}`,
    };
    if (process.env.ENGINE === 'firefox') {
      browser = browser || await firefoxPlays();
      page = await browser.open(where);
    } else {
      browser = browser || await launch();
      page = await open(browser, where);
    }
    return read([]);
  },

  async do(event, ticksInBox) {
    if (event === 'Tick' || event === 'Tick-in-box') {
      await page.clock.runFor(Second);
    } else if (event === 'Command4-key') {
      await page.focus('#Command4');
      await page.keyboard.press('Space');
    } else {
      const at = await page.evaluate(([id, u, v, w]) => {
        const control = document.getElementById(id);
        const part = control.classList.contains('option')
          ? control.querySelector(u < 0.5 ? 'input' : 'span') : control;
        const r = part.getBoundingClientRect();
        return [r.left + 1 + v * (r.width - 2), r.top + 1 + w * (r.height - 2)];
      }, [event, aim(), aim(), aim()]);
      await page.mouse.click(at[0], at[1]);
    }
    return read(await closingBoxes(ticksInBox));
  },

  // What still reaches the page after the end: its buttons (Command1 only before the start), a
  // tick that was due.
  async pressAfterTheEnd() {
    const boxes = [];
    const started = await page.evaluate(() => HEAP32[Module._play_state() / 4 + 6] !== 0);
    for (const id of ['Command1', 'Command2', 'Command3', 'Command4']) {
      if (id === 'Command1' && started) continue;
      await page.evaluate((button) => document.getElementById(button).click(), id);
      boxes.push(...await closingBoxes(0));
    }
    await page.clock.runFor(Second);
    return read(boxes);
  },

  async close() {
    if (browser) await browser.close();
    browser = undefined;
  },
};

port.on('message', async ({ name, args }) => {
  let reply;
  try {
    reply = { result: await moves[name](...args) };
  } catch (error) {
    reply = { error: String((error && error.stack) || error) };
  }
  port.postMessage(reply);
  Atomics.store(signal, 0, 1);
  Atomics.notify(signal, 0);
});
