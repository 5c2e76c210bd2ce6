'use strict';
// The page in the two other engines, behind the few calls their tests make: Debian's Firefox ESR
// over WebDriver BiDi (puppeteer-core; no geckodriver is needed), and WebKitGTK's MiniBrowser
// through webkit2gtk-driver's WebKitWebDriver (selenium-webdriver) on an X display of its own.
// ENGINE (firefox or webkit) picks one. Each starts on a profile of its own and is ended at close.

const { spawn } = require('node:child_process');
const net = require('node:net');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const MiniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// A page: evaluate(fn, ...args), clickAt(x, y), press(key), focus(selector), screenshot(file),
// viewport(width, height), goto(url), close(). Keys by their names: Enter, Space, Escape, Tab.
async function firefox() {
  const puppeteer = require('puppeteer-core');
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr', headless: true,
    // The machine's network is closed: nothing of Firefox's own may try it.
    extraPrefsFirefox: {
      'app.update.enabled': false, 'browser.search.update': false, 'network.captive-portal-service.enabled': false,
      'extensions.update.enabled': false, 'toolkit.telemetry.enabled': false, 'datareporting.policy.dataSubmissionEnabled': false,
    },
  });
  const page = await browser.newPage();
  const keys = { Space: ' ' };
  return {
    name: 'firefox', version: await browser.version(),
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    clickAt: (x, y) => page.mouse.click(x, y),
    press: (key) => page.keyboard.press(keys[key] || key),
    focus: (selector) => page.focus(selector),
    screenshot: (file) => page.screenshot({ path: file }),
    viewport: (width, height) => page.setViewport({ width, height }),
    goto: (url) => page.goto(url),
    close: () => browser.close(),
  };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Resolves once something listens on the port, within a generous bound.
async function listening(port) {
  for (let tries = 0; tries < 300; ++tries) {
    const up = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.end(); resolve(true); });
      socket.once('error', () => resolve(false));
    });
    if (up) return;
    await new Promise((resume) => { setTimeout(resume, 50); });
  }
  throw new Error(`nothing listens on ${port}`);
}

async function webkit() {
  const { Builder, Key } = require('selenium-webdriver');
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'webkit-'));
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1400x1100x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'inherit', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    xvfb.once('exit', () => reject(new Error('Xvfb did not start')));
    xvfb.stdio[3].once('data', (data) => resolve(String(data).trim()));
  });
  const port = await freePort();
  // No session bus: one started for the browser on the display (dbus-launch) outlives it.
  const environment = { ...process.env, DISPLAY: `:${display}`, HOME: home, XDG_RUNTIME_DIR: home,
    XDG_CACHE_HOME: home, XDG_DATA_HOME: home, XDG_CONFIG_HOME: home,
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(home, 'no-bus')}` };
  delete environment.WAYLAND_DISPLAY;
  // A process group of its own, so that the browser's web processes, which outlive the driver and
  // go on writing into the home, end with it.
  const server = spawn(process.env.WEBKIT_DRIVER || 'WebKitWebDriver', [`--port=${port}`],
    { env: environment, stdio: 'ignore', detached: true });
  let driver;
  const exited = (child) => (child.exitCode !== null || child.signalCode !== null ? Promise.resolve()
    : new Promise((done) => { child.once('exit', done); }));
  const groupGone = async (group) => {
    for (let tries = 0; tries < 500; ++tries) {
      try {
        process.kill(-group, 0);
      } catch (gone) {
        return;
      }
      await new Promise((resume) => { setTimeout(resume, 20); });
    }
  };
  // The home goes once the driver's group and the display have.
  const end = async () => {
    try {
      process.kill(-server.pid, 'SIGKILL');
    } catch (gone) {
      // it had ended
    }
    xvfb.kill();
    await Promise.all([exited(server), exited(xvfb), groupGone(server.pid)]);
    fs.rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 50 });
  };
  try {
    await listening(port);
    driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary: MiniBrowser, args: ['--automation'] },
    }).build();
  } catch (error) {
    await end();
    throw error;
  }
  const keys = { Enter: Key.ENTER, Space: ' ', Escape: Key.ESCAPE, Tab: Key.TAB, ArrowDown: Key.ARROW_DOWN };
  const version = (await driver.getCapabilities()).get('browserVersion');
  // The window's outer size that gives this inner size.
  const viewport = async (width, height) => {
    for (let round = 0; round < 3; ++round) {
      const [innerWidth, innerHeight] = await driver.executeScript('return [innerWidth, innerHeight]');
      if (innerWidth === width && innerHeight === height) return;
      const outer = await driver.manage().window().getRect();
      await driver.manage().window().setRect({ width: outer.width + width - innerWidth, height: outer.height + height - innerHeight });
    }
  };
  return {
    name: 'webkit', version,
    evaluate: (fn, ...args) => driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       Promise.resolve((${fn}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
         .then((value) => done({ value }), (error) => done({ error: String(error && error.stack || error) }));`,
      ...args).then((result) => {
      if (result.error) throw new Error(result.error);
      return result.value;
    }),
    clickAt: (x, y) => driver.actions().move({ x: Math.round(x), y: Math.round(y), origin: 'viewport' })
      .press().release().perform(),
    press: (key) => driver.actions().keyDown(keys[key] || key).keyUp(keys[key] || key).perform(),
    focus: (selector) => driver.executeScript('document.querySelector(arguments[0]).focus()', selector),
    // After two frames: WebKitGTK's shot can be of the frame before the last change.
    screenshot: async (file) => {
      await driver.executeAsyncScript('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));');
      fs.writeFileSync(file, Buffer.from(await driver.takeScreenshot(), 'base64'));
    },
    viewport,
    goto: (url) => driver.get(url),
    close: async () => {
      try {
        await driver.quit();
      } finally {
        await end();
      }
    },
  };
}

function launchEngine(name = process.env.ENGINE) {
  if (name === 'firefox') return firefox();
  if (name === 'webkit') return webkit();
  throw new Error(`ENGINE is firefox or webkit, not ${name}`);
}

module.exports = { launchEngine };

// A clock for the page that stands still unless the test moves it, put in before the page's own
// scripts: Date, performance.now and the timers. runFor(ms) moves it on, firing each timer that
// falls due in its turn. Frames (requestAnimationFrame) keep the browser's own time.
function stoppedClock(time) {
  let now = time;
  const base = performance.now();
  const timers = new Map();
  let nextId = 1;
  const RealDate = Date;
  const FakeDate = function (...args) {
    if (!new.target) return new RealDate(now).toString();
    return args.length ? new RealDate(...args) : new RealDate(now);
  };
  FakeDate.prototype = RealDate.prototype;
  FakeDate.now = () => now;
  FakeDate.UTC = RealDate.UTC;
  FakeDate.parse = RealDate.parse;
  window.Date = FakeDate;
  performance.now = () => base + (now - time);
  const add = (fn, ms, args, repeat) => {
    const id = nextId++;
    const delay = Math.max(0, Number(ms) || 0);
    timers.set(id, { at: now + delay, fn, args, every: repeat ? Math.max(1, delay) : 0 });
    return id;
  };
  window.setTimeout = (fn, ms, ...args) => add(fn, ms, args, false);
  window.setInterval = (fn, ms, ...args) => add(fn, ms, args, true);
  window.clearTimeout = (id) => { timers.delete(id); };
  window.clearInterval = window.clearTimeout;
  window.stoppedClock = {
    runFor(ms) {
      const end = now + ms;
      for (;;) {
        let due = null;
        for (const [id, timer] of timers) {
          if (timer.at <= end && (!due || timer.at < due[1].at)) due = [id, timer];
        }
        if (!due) break;
        const [id, timer] = due;
        now = timer.at;
        if (timer.every) timer.at += timer.every;
        else timers.delete(id);
        if (typeof timer.fn === 'function') timer.fn(...timer.args);
      }
      now = end;
    },
  };
}

// The random plays' pages in Firefox: each opened in a new tab at a stopped clock, with the calls
// play_browser.js makes of a playwright page.
async function firefoxPlays() {
  const puppeteer = require('puppeteer-core');
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr', headless: true,
  });
  return {
    async open({ time, url }) {
      const page = await browser.newPage();
      await page.setViewport({ width: 1000, height: 700 });
      page.errors = [];
      page.on('pageerror', (error) => page.errors.push(error.message));
      page.on('console', (message) => {
        if (message.type() === 'error') page.errors.push(message.text());
      });
      await page.evaluateOnNewDocument(stoppedClock, time + 1000);
      page.clock = { runFor: (ms) => page.evaluate((by) => window.stoppedClock.runFor(by), ms) };
      page.context = () => ({ close: () => page.close() });
      // A tab with a page before it, as a pupil's has: the page's window.close() is refused.
      await page.goto('about:blank');
      await page.goto(url);
      const busy = () => page.evaluate(() => document.getElementById('Form1').hasAttribute('aria-busy'));
      for (let step = 0; await busy(); ++step) {
        if (step === 1000) throw new Error('the program did not start within a second');
        await page.clock.runFor(1);
      }
      return page;
    },
    close: () => browser.close(),
  };
}

module.exports.firefoxPlays = firefoxPlays;
