'use strict';
// The model's random runs of a pupil on the page: the shared play (tests/model) with the page as
// its window, through web_probe.cpp. Each move is handed to the browser on a thread of its own
// (play_browser.js) and waited for; the page's clock is a stopped fake one that only the play's
// ticks move on. WEB_PLAY_SEED=s replays the run of seed s; otherwise WEB_PLAY_EVENTS (1000)
// events from WEB_PLAY_FIRST_SEED (1) on. ENGINE=firefox plays in Firefox ESR, else in Chromium.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { Worker, MessageChannel, receiveMessageOnPort } = require('node:worker_threads');

test('the page follows the model on random runs', async () => {
  const signal = new Int32Array(new SharedArrayBuffer(4));
  const { port1, port2 } = new MessageChannel();
  const worker = new Worker(path.join(__dirname, 'play_browser.js'), {
    workerData: { port: port2, signal: signal.buffer }, transferList: [port2],
  });
  globalThis.webPlay = {
    seen: null,
    call(name, ...args) {
      Atomics.store(signal, 0, 0);
      port1.postMessage({ name, args });
      Atomics.wait(signal, 0, 0);
      const { message } = receiveMessageOnPort(port1);
      if (message.error) throw new Error(message.error);
      this.seen = message.result;
    },
    read(where) {
      return where.split('.').reduce((value, key) => value[key], this.seen);
    },
  };
  const Module = require(process.env.PLAY_PROBE);
  await new Promise((resolve) => {
    if (Module.calledRun) resolve();
    else Module.onRuntimeInitialized = resolve;
  });
  try {
    const outcome = Module.ccall('web_play', 'string', [], []);
    console.log(outcome);
    assert.ok(!outcome.startsWith('FAILED'), outcome);
  } finally {
    globalThis.webPlay.call('close');
    await worker.terminate();
  }
});
