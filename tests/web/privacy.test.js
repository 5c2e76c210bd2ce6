'use strict';
// The page asks for nothing from the network and stores nothing: the one file is all it loads,
// its policy refuses what is not inline, and after a whole run there is no cookie, no storage
// and no service worker.

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  expected, pageUrl, launch, open, clickClosingBoxes, answerQuestions,
} = require('./page.js');

let browser;
test.before(async () => { browser = await launch(); });
test.after(() => browser.close());

// A static web server on the loopback, as a school's would serve the file: a real origin, where
// storage and service workers could be had.
async function serve() {
  const fs = require('node:fs');
  const http = require('node:http');
  const file = fs.readFileSync(process.env.PAGE);
  const server = http.createServer((request, response) => {
    if (request.url !== '/informatics-test.html') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(file);
  });
  await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
  return { server, url: `http://127.0.0.1:${server.address().port}/informatics-test.html` };
}

async function wholeRunStoresNothing(url) {
  const requested = [];
  const context = await browser.newContext();
  context.on('request', (request) => requested.push(request.url()));
  // Anything else is stopped here before it could leave the machine.
  await context.route((address) => address.href !== url && !address.href.startsWith('data:'),
    (route) => route.abort());
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  await page.waitForSelector('#Form1:not([aria-busy])', { state: 'attached' });
  await clickClosingBoxes(page, 'Command1');
  await answerQuestions(page, expected.questionsForAGrade);
  await clickClosingBoxes(page, 'Command3');
  await clickClosingBoxes(page, 'Command3');

  assert.deepEqual(requested.filter((address) => !address.startsWith('data:')), [url]);
  const stored = await page.evaluate(async () => ({
    cookie: document.cookie,
    local: localStorage.length,
    session: sessionStorage.length,
    databases: (await indexedDB.databases()).length,
    // A page from file:// cannot have one at all.
    workers: location.protocol === 'file:' ? 0
      : (await navigator.serviceWorker.getRegistrations()).length,
  }));
  assert.deepEqual(stored, { cookie: '', local: 0, session: 0, databases: 0, workers: 0 });
  const state = await context.storageState();
  assert.deepEqual(state.cookies, []);
  assert.deepEqual(state.origins, []);
  assert.deepEqual(errors, []);
  await context.close();
}

test('from file://, a whole run loads the page alone and stores nothing', () =>
  wholeRunStoresNothing(pageUrl));

test('from a web server, a whole run loads the page alone and stores nothing', async () => {
  const { server, url } = await serve();
  try {
    await wholeRunStoresNothing(url);
  } finally {
    server.close();
  }
});

test('the policy lets nothing load or run that is not inline', async () => {
  const page = await open(browser);
  const policy = await page.evaluate(() =>
    document.querySelector('meta[http-equiv="Content-Security-Policy"]').content);
  assert.match(policy, /default-src 'none'/);
  assert.doesNotMatch(policy, /unsafe-inline|https?:|\*/);
  const refused = await page.evaluate(async () => {
    const outcomes = {};
    try {
      await fetch('https://example.org/');
      outcomes.fetch = 'loaded';
    } catch (error) {
      outcomes.fetch = 'refused';
    }
    const image = new Image();
    outcomes.image = await new Promise((done) => {
      image.onload = () => done('loaded');
      image.onerror = () => done('refused');
      image.src = 'https://example.org/a.png';
    });
    const script = document.createElement('script');
    script.textContent = 'window.ranInjected = true;';
    document.head.append(script);
    outcomes.script = window.ranInjected ? 'ran' : 'refused';
    return outcomes;
  });
  assert.deepEqual(refused, { fetch: 'refused', image: 'refused', script: 'refused' });
  // The refusals are the policy's own reports; nothing else went wrong.
  assert.ok(page.errors.every((e) => /Content Security Policy/.test(e)), page.errors.join('\n'));
  await page.context().close();
});
