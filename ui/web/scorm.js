// The grade for a learning platform that launched the page as a SCORM package: its run-time, found
// on the windows around the page, gets the score, the status and the session's time, and nothing
// else. Without one, nothing here calls, stores, requests or logs anything. form1.cpp calls these
// at the start, when the grade is given and at the end; a closing tab ends the session too.
//
// Emscripten's names: mergeInto and LibraryManager take the library in; within the library,
// $webPlatform is called as webPlatform, and so on.
/* global mergeInto, LibraryManager */
/* global webPlatform, webPlatformNames, webFindPlatform, webPlatformCall, webPlatformTime */
/* global webPlatformFinish */
mergeInto(LibraryManager.library, {
  // api: the platform's run-time, once it has taken LMSInitialize; graded: this attempt has its
  // grade, from this session or from one before; finished: LMSFinish has been called.
  $webPlatform: {api: null, names: null, graded: false, finished: false},

  // Each version's names, and how it writes a session's time.
  $webPlatformNames: [
    {
      api: 'API', initialize: 'LMSInitialize', get: 'LMSGetValue', set: 'LMSSetValue',
      commit: 'LMSCommit', finish: 'LMSFinish', status: 'cmi.core.lesson_status',
      score: 'cmi.core.score.', time: 'cmi.core.session_time',
      // HH:MM:SS, the hours at most 9999.
      timespan: function (seconds) {
        const two = function (n) { return String(n).padStart(2, '0'); };
        const hours = Math.min(Math.floor(seconds / 3600), 9999);
        return two(hours) + ':' + two(Math.floor(seconds / 60) % 60) + ':' + two(seconds % 60);
      },
    },
    {
      api: 'API_1484_11', initialize: 'Initialize', get: 'GetValue', set: 'SetValue',
      commit: 'Commit', finish: 'Terminate', status: 'cmi.completion_status',
      score: 'cmi.score.', time: 'cmi.session_time',
      timespan: function (seconds) {
        return 'PT' + Math.floor(seconds / 3600) + 'H' + Math.floor(seconds / 60) % 60 + 'M' +
               seconds % 60 + 'S';
      },
    },
  ],

  // The platform's API of that version on the page's window and its parents up to the top, then
  // on the opener of the top window and its parents. A window of another origin, a page from
  // file:// or a sandboxed frame throws on the look: no API there.
  $webFindPlatform: function (names) {
    const Windows = 10;  // on each of the two paths; platforms nest their frames a few deep
    function look(win) {
      try {
        const api = win[names.api];
        return api && typeof api[names.initialize] === 'function' ? api : null;
      } catch (refused) {
        return null;
      }
    }
    // Reading the parent or the opener of a window may throw as well.
    function read(win, name) {
      try {
        return win[name];
      } catch (refused) {
        return null;
      }
    }
    function up(win) {
      for (let n = 0; win && n < Windows; ++n) {
        const api = look(win);
        if (api) return api;
        const parent = read(win, 'parent');
        if (parent === win) return null;
        win = parent;
      }
      return null;
    }
    const opener = read(read(window, 'top'), 'opener');
    return up(window) || up(opener);
  },

  // A call on the platform's API that cannot break the test: whatever it throws is its own
  // failure, and the pupil's test goes on.
  $webPlatformCall__deps: ['$webPlatform'],
  $webPlatformCall: function (method) {
    try {
      const args = Array.prototype.slice.call(arguments, 1);
      return String(webPlatform.api[webPlatform.names[method]].apply(webPlatform.api, args));
    } catch (failed) {
      return '';
    }
  },

  // The session's time so far, from the page's own clock.
  $webPlatformTime__deps: ['$webPlatform', '$webPlatformCall'],
  $webPlatformTime: function () {
    const seconds = Math.floor(performance.now() / 1000);
    webPlatformCall('set', webPlatform.names.time, webPlatform.names.timespan(seconds));
  },

  // The end of the session, once: what has no grade is "incomplete", so that the pupil can take
  // it again in the same attempt. The finish stores what was set; a commit before it is left out
  // while the page goes, where the browser refuses a platform's synchronous request.
  $webPlatformFinish__deps: ['$webPlatform', '$webPlatformCall', '$webPlatformTime'],
  $webPlatformFinish: function (commit) {
    if (!webPlatform.api || webPlatform.finished) return;
    webPlatform.finished = true;
    if (!webPlatform.graded) webPlatformCall('set', webPlatform.names.status, 'incomplete');
    webPlatformTime();
    if (commit) webPlatformCall('commit', '');
    webPlatformCall('finish', '');
  },

  // The page has started: SCORM 1.2 where the platform has it, else 2004. An attempt that is
  // completed with a score already keeps it: the first grade of an attempt stands.
  web_report_start__deps: ['$webPlatform', '$webPlatformNames', '$webFindPlatform',
                           '$webPlatformCall', '$webPlatformFinish'],
  web_report_start: function () {
    for (const names of webPlatformNames) {
      const api = webFindPlatform(names);
      if (!api) continue;
      webPlatform.api = api;
      webPlatform.names = names;
      if (webPlatformCall('initialize', '') !== 'true') {
        webPlatform.api = null;
        return;
      }
      const status = webPlatformCall('get', names.status);
      webPlatform.graded = ['completed', 'passed', 'failed'].includes(status) &&
                           webPlatformCall('get', names.score + 'raw') !== '';
      // Never unload, which platforms' frames may refuse and which keeps a page out of the
      // browser's back-forward cache.
      addEventListener('pagehide', function () { webPlatformFinish(false); });
      return;
    }
  },

  // The grade is given, from `reached` questions with `wrong` answers: the share of right answers
  // in percent, as the window's grade has it, to 2 decimals, committed before the pupil sees it.
  web_report_grade__deps: ['$webPlatform', '$webPlatformCall', '$webPlatformTime'],
  web_report_grade: function (reached, wrong) {
    if (!webPlatform.api || webPlatform.graded || webPlatform.finished) return;
    webPlatform.graded = true;
    const share = (reached - wrong) / reached * 100;
    const percent = Math.round(share * 100) / 100;
    const score = webPlatform.names.score;
    webPlatformCall('set', score + 'min', '0');
    webPlatformCall('set', score + 'max', '100');
    webPlatformCall('set', score + 'raw', String(percent));
    if (webPlatform.names.api === 'API_1484_11') {
      webPlatformCall('set', score + 'scaled', String(Math.round(percent * 100) / 10000));
    }
    webPlatformCall('set', webPlatform.names.status, 'completed');
    webPlatformTime();
    webPlatformCall('commit', '');
  },

  // The program has ended.
  web_report_end__deps: ['$webPlatformFinish'],
  web_report_end: function () {
    webPlatformFinish(true);
  },
});
