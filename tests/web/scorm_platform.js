'use strict';
// The learning platform of the SCORM tests, in every engine: the package unpacked as a platform's
// import does, with the player (scorm_host.html) and scorm-again's run-time beside it, one folder
// that a server on the loopback serves and that a file:// player opens alike; the server keeps
// every commit the run-time posts. And what a session's calls and records are expected to be.

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { EventEmitter } = require('node:events');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');

// scorm-again's own files, each of its two versions' run-times alone.
const runTime = path.dirname(require.resolve('scorm-again'));

const site = fs.mkdtempSync(path.join(os.tmpdir(), 'scorm-'));
execFileSync('/usr/bin/python3', ['-m', 'zipfile', '-e', process.env.SCORM_PACKAGE, path.join(site, 'package')]);
fs.copyFileSync(path.join(__dirname, 'scorm_host.html'), path.join(site, 'host.html'));
fs.mkdirSync(path.join(site, 'scorm-again'));
for (const name of ['scorm12.min.js', 'scorm2004.min.js']) {
  fs.copyFileSync(path.join(runTime, name), path.join(site, 'scorm-again', name));
}

// The launch file, as a platform reads it: the resource of the default organization's item.
function launchFile() {
  const manifest = fs.readFileSync(path.join(site, 'package', 'imsmanifest.xml'), 'utf8');
  const organization = manifest.match(/<organizations\s+default="([^"]+)"/)[1];
  const item = manifest.match(new RegExp(`<organization\\s+identifier="${organization}"[^]*?` +
    '<item\\s[^>]*identifierref="([^"]+)"'))[1];
  const resource = manifest.match(new RegExp(`<resource\\s[^>]*identifier="${item}"[^>]*>`))[0];
  return 'package/' + resource.match(/\shref="([^"]+)"/)[1];
}
const content = launchFile();

// Every commit the run-time has posted, in order; `committed(n)` resolves once there are n.
const commits = [];
const arrivals = new EventEmitter();
const committed = (count) => new Promise((enough) => {
  const check = () => {
    if (commits.length < count) return;
    arrivals.off('commit', check);
    enough();
  };
  arrivals.on('commit', check);
  check();
});
// The platform's server: the site's files, and the commits.
const server = http.createServer((request, response) => {
  const address = new URL(request.url, 'http://127.0.0.1');
  if (request.method === 'POST' && address.pathname === '/commit') {
    let body = '';
    request.on('data', (chunk) => { body += chunk; });
    request.on('end', () => {
      commits.push(JSON.parse(body));
      arrivals.emit('commit');
      response.writeHead(200, { 'Content-Type': 'application/json' })
        .end(JSON.stringify({ result: true, errorCode: 0 }));
    });
    return;
  }
  const file = path.join(site, path.normalize(decodeURIComponent(address.pathname)));
  if (!file.startsWith(site + path.sep) || !fs.existsSync(file)) {
    response.writeHead(404).end();
    return;
  }
  const type = file.endsWith('.js') ? 'text/javascript' : file.endsWith('.xml') ? 'text/xml' : 'text/html';
  response.writeHead(200, { 'Content-Type': `${type}; charset=utf-8` }).end(fs.readFileSync(file));
});

// Starts the server; resolves to its origin.
async function serve() {
  await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
  return `http://127.0.0.1:${server.address().port}`;
}

function end() {
  server.close();
  fs.rmSync(site, { recursive: true, force: true });
}

// What the platform stores of the attempt: its server's last commit.
function stored(version = '1.2') {
  const last = commits.at(-1);
  if (process.env.SCORM_SHOW) console.log(JSON.stringify(last));
  const at = (name) => last[(version === '2004' ? 'cmi.' : 'cmi.core.') + name];
  return version === '2004'
    ? { raw: at('score.raw'), min: at('score.min'), max: at('score.max'), scaled: at('score.scaled'),
        status: at('completion_status'), time: at('session_time') }
    : { raw: at('score.raw'), min: at('score.min'), max: at('score.max'), status: at('lesson_status'),
        time: at('session_time') };
}

// A session's time as seconds, from SCORM 1.2's HH:MM:SS or 2004's PT#H#M#S.
function seconds(time) {
  const parts = time.match(/^(\d{2,4}):(\d{2}):(\d{2})$/) || time.match(/^PT(\d+)H(\d+)M(\d+)S$/);
  assert.ok(parts, `a session time: ${time}`);
  return Number(parts[1]) * 3600 + Number(parts[2]) * 60 + Number(parts[3]);
}

function assertTime(time, started) {
  const spent = seconds(time);
  assert.ok(spent >= 0 && spent <= (Date.now() - started) / 1000 + 1, `${time} within the session`);
}

// The calls of a session, without what the run-time answered, the times in place as
// TIME; and each answered as a success.
function callsOf(calls) {
  for (const call of calls) assert.notEqual(call.at(-1), 'false', `${call} succeeded`);
  return calls.map((call) => call.slice(0, -1).map((v, i) => (i === 2 && /time$/.test(call[1]) ? 'TIME' : v)));
}

// A first launch: the attempt is "not attempted", so its score is not asked for.
const Entry12 = [['LMSInitialize', ''], ['LMSGetValue', 'cmi.core.lesson_status']];
// The end of a session: at the program's end, and when the page goes (pagehide).
const Finish12 = [['LMSSetValue', 'cmi.core.session_time', 'TIME'], ['LMSCommit', ''], ['LMSFinish', '']];
const Leave12 = [['LMSSetValue', 'cmi.core.session_time', 'TIME'], ['LMSFinish', '']];
const grade12 = (raw) => [['LMSSetValue', 'cmi.core.score.min', '0'], ['LMSSetValue', 'cmi.core.score.max', '100'],
  ['LMSSetValue', 'cmi.core.score.raw', raw], ['LMSSetValue', 'cmi.core.lesson_status', 'completed'],
  ['LMSSetValue', 'cmi.core.session_time', 'TIME'], ['LMSCommit', '']];

module.exports = {
  site, content, commits, committed, serve, end, stored, assertTime, callsOf, Entry12, Finish12, Leave12, grade12,
};
