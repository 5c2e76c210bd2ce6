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
  const environment = { ...process.env, DISPLAY: `:${display}`, HOME: home, XDG_RUNTIME_DIR: home,
    XDG_CACHE_HOME: home, XDG_DATA_HOME: home, XDG_CONFIG_HOME: home };
  delete environment.WAYLAND_DISPLAY;
  const server = spawn(process.env.WEBKIT_DRIVER || 'WebKitWebDriver', [`--port=${port}`],
    { env: environment, stdio: 'ignore' });
  let driver;
  const end = () => {
    server.kill();
    xvfb.kill();
    fs.rmSync(home, { recursive: true, force: true });
  };
  try {
    await listening(port);
    driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary: MiniBrowser, args: ['--automation'] },
    }).build();
  } catch (error) {
    end();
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
    screenshot: async (file) => fs.writeFileSync(file, Buffer.from(await driver.takeScreenshot(), 'base64')),
    viewport,
    goto: (url) => driver.get(url),
    close: async () => {
      try {
        await driver.quit();
      } finally {
        end();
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
