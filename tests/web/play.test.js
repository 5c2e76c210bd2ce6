'use strict';
// The random runs of a pupil from the model's play, on the page: clicks, keys, ticks and message
// boxes, a new page for every run, its clock a fake one that only the run moves on. After every
// turn the play's probe reads the page (captions, shown, selected, places, what the mouse and the
// keyboard reach, the timer, the window, the boxes, the test run and the draws) and the model's
// side (play_model.cpp) holds it against the model.
//
// PLAY_SEED=s replays the run of seed s; otherwise runs from seed 1 until PLAY_EVENTS (1000)
// events have been played.

const test = require('node:test');
const assert = require('node:assert/strict');
const { pathToFileURL } = require('node:url');
const { launch, open, box, closeBox } = require('./page.js');

const MaxRunEvents = 300;
const Second = 1000;

const Module = require(process.env.PLAY_MODEL);
const ready = new Promise((resolve) => {
  if (Module.calledRun) resolve();
  else Module.onRuntimeInitialized = resolve;
});
const call = (name, ...args) => Module.ccall(name, 'number',
  args.map((a) => (typeof a === 'string' ? 'string' : 'number')), args);
const text = (name, ...args) => Module.ccall(name, 'string', args.map(() => 'number'), args);

// The same aims on every run of a seed: a point of an option's mark or of its caption.
function aims(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

async function clickControl(page, name, aim) {
  const at = await page.evaluate(([id, u, w]) => {
    const control = document.getElementById(id);
    const part = control.classList.contains('option')
      ? control.querySelector(u < 0.5 ? 'input' : 'span') : control;
    const r = part.getBoundingClientRect();
    return [r.left + 1 + w * (r.width - 2), r.top + 1 + w * (r.height - 2)];
  }, [name, aim(), aim()]);
  await page.mouse.click(at[0], at[1]);
}

// What the probe reads of the page, in one look.
function read(page, watched, targets) {
  return page.evaluate(([watchedNames, targetNames]) => {
    const form = document.getElementById('Form1');
    const frame = form.getBoundingClientRect();
    // Shown within the window, whether the window itself is (as after the end) or not.
    const shownInWindow = (control) => {
      for (let e = control; e !== form; e = e.parentElement) if (e.hidden) return false;
      return true;
    };
    const look = (id) => {
      const control = document.getElementById(id);
      const container = control.parentElement.closest('#Form1, fieldset').getBoundingClientRect();
      const shown = shownInWindow(control);
      const hidden = control.hidden;
      control.hidden = false;
      const r = control.getBoundingClientRect();
      control.hidden = hidden;
      const holder = control.querySelector(':scope > legend, :scope > span') || control;
      const input = control.classList.contains('option') ? control.querySelector('input') : null;
      return [holder.textContent, shown, !!(input && input.checked),
        Math.round(r.left - container.left), Math.round(r.top - container.top)];
    };
    // Seen where it stands, inside the window and not covered there: the centre of a button, the
    // middle of an option's mark.
    const clickable = (id) => {
      const control = document.getElementById(id);
      const part = control.classList.contains('option') ? control.querySelector('input') : control;
      if (!control.checkVisibility()) return false;
      const r = part.getBoundingClientRect();
      const x = r.left + r.width / 2;
      const y = r.top + r.height / 2;
      if (x < frame.left || x >= frame.right || y < frame.top || y >= frame.bottom) return false;
      const hit = document.elementFromPoint(x, y);
      return !!hit && hit.closest('#Form1 [id]') === control;
    };
    const command4 = document.getElementById('Command4');
    const state = Module._play_state() / 4;
    const shown = form.checkVisibility();
    // Shown, enabled and a stop of the Tab key, wherever it stands.
    const command4Key = shown && shownInWindow(command4) && !command4.disabled && command4.tabIndex >= 0;
    const reach = targetNames.map(clickable);
    // Places as the window has them, also once it has gone.
    const gone = form.hidden;
    form.hidden = false;
    const controls = watchedNames.map(look);
    form.hidden = gone;
    return {
      controls,
      clickable: reach,
      command4Key,
      timer: window.playTimerRunning(),
      shown,
      state: Array.from(HEAP32.subarray(state, state + 33)),
    };
  }, [watched, targets]);
}

async function play(browser, seed, events) {
  const aim = aims(seed ^ 0x5851f42d);
  const count = call('play_generate', seed, MaxRunEvents);
  const watched = Array.from({ length: call('play_watched_count') },
    (_, i) => text('play_control_name', call('play_watched', i)));
  // The mouse's targets in the model's order, with the event each click is.
  const targetCount = call('play_target_count');
  const eventCodes = Array.from({ length: targetCount }, (_, i) => call('play_target_event', i));
  const targets = Array.from({ length: targetCount },
    (_, i) => text('play_control_name', call('play_target_control', i)));
  const page = await open(browser, {
    time: Date.UTC(2026, 8, 1, 8, 0, 0), url: `${pathToFileURL(process.env.PLAY_PAGE).href}#seed=${seed}`,
  });
  const fail = (at, what) => {
    assert.fail(`seed ${seed} (PLAY_SEED=${seed} replays it), after event ${at + 1}: ${what}\n` +
      `events: ${text('play_events_text')}\nthe model saw:\n${text('play_trace')}`);
  };
  const check = async (at, boxes) => {
    call('probe_begin');
    for (const b of boxes) {
      Module.ccall('probe_box', null, ['string', 'string', 'number', 'number'],
        [b.title, b.text, b.icons.join() === 'information' ? 1 : 0, b.buttons.join() === 'OK' ? 1 : 0]);
    }
    const seen = await read(page, watched, targets);
    seen.controls.forEach((c, i) => Module.ccall('probe_control', null,
      ['number', 'string', 'number', 'number', 'number', 'number'], [i, c[0], c[1], c[2], c[3], c[4]]));
    seen.clickable.forEach((c, i) => call('probe_clickable', i, c ? 1 : 0));
    call('probe_window', seen.command4Key ? 1 : 0, seen.timer ? 1 : 0, seen.shown ? 1 : 0);
    seen.state.forEach((v, i) => call('probe_state', i, v));
    const failure = text('play_check');
    if (failure) fail(at, failure);
    if (page.errors.length) fail(at, page.errors.join('\n'));
  };

  await check(-1, []);
  const key = call('play_event_code', 'Command4-key');
  const tick = call('play_event_code', 'Tick');
  let i = 0;
  for (; i < count && !call('play_ended'); ++i) {
    if (!call('play_starts_turn', i)) continue;
    const last = call('play_turn_end', i);
    const event = call('play_event', i);
    if (event === key) {
      await page.focus('#Command4');
      await page.keyboard.press('Space');
    } else if (event === tick) {
      await page.clock.runFor(Second);
    } else {
      await clickControl(page, targets[eventCodes.indexOf(event)], aim);
    }
    const boxes = [];
    for (let shown = await box(page); shown; shown = await box(page)) {
      boxes.push(shown);
      // The ticks that fall while the first box is open.
      if (boxes.length === 1) {
        for (let t = i; t < last; ++t) await page.clock.runFor(Second);
      }
      await closeBox(page);
      if (boxes.length > 3) break;
    }
    call('play_apply_turn', i, last);
    i = last;
    await check(i, boxes);
    ++events.played;
  }
  if (call('play_ended')) {
    // Nothing that still reaches the ended page runs a handler: its buttons, a tick.
    const before = (await read(page, watched, targets)).state;
    await page.evaluate(() => {
      for (const id of ['Command1', 'Command2', 'Command3', 'Command4']) document.getElementById(id).click();
    });
    await page.clock.runFor(2 * Second);
    const after = (await read(page, watched, targets)).state;
    if (await box(page)) fail(i - 1, 'a message box after the end');
    if (after.join() !== before.join()) fail(i - 1, `the window ran a handler after the end: ${before} then ${after}`);
  }
  await page.context().close();
}

test('the page follows the model on random runs', async () => {
  await ready;
  const browser = await launch();
  try {
    const events = { played: 0 };
    if (process.env.PLAY_SEED) {
      await play(browser, Number(process.env.PLAY_SEED), events);
      return;
    }
    const wanted = Number(process.env.PLAY_EVENTS || 1000);
    let seed = 1;
    for (; call('play_events_generated') < wanted; ++seed) await play(browser, seed, events);
    console.log(`played the runs of seeds 1 to ${seed - 1}: ${call('play_events_generated')} events in ${events.played} turns`);
  } finally {
    await browser.close();
  }
});
