// The page's side of the web window: DOM calls on the elements page_markup.cpp wrote, the timer
// and the message box. form1.cpp calls these by their C names.
//
// Emscripten's names: mergeInto and LibraryManager take the library in, UTF8ToString reads the
// program's strings, Asyncify suspends it. Within the library each $name of it is called as name
// and each C function as _name: the checker (eslint) knows them from the second list.
/* global mergeInto, LibraryManager, UTF8ToString, Asyncify */
/* global webControl, webTimer, webEvents, webTake, webBox, webBoxPlace, webBoxListen */
/* global _web_tick, _web_click, _web_stop_timer */
mergeInto(LibraryManager.library, {
  $webControl: function (id) {
    return document.getElementById(UTF8ToString(id));
  },

  web_draw_caption__deps: ['$webControl'],
  web_draw_caption: function (id, text, length) {
    const control = webControl(id);
    // A frame's caption is its legend, an option's the text beside its mark.
    const holder = control.querySelector('legend, span') || control;
    holder.textContent = UTF8ToString(text, length);
  },

  web_is_selected__deps: ['$webControl'],
  web_is_selected: function (id) {
    return webControl(id).querySelector('input').checked;
  },

  web_draw_selected__deps: ['$webControl'],
  web_draw_selected: function (id, selected) {
    webControl(id).querySelector('input').checked = !!selected;
  },

  web_draw_visible__deps: ['$webControl'],
  web_draw_visible: function (id, visible) {
    const control = webControl(id);
    // A control that goes with the focus leaves it to the window, as the desktop's does: Tab
    // starts again from the first stop, not from where the control stood.
    if (!visible && control.contains(document.activeElement)) {
      const form = document.getElementById('Form1');
      form.tabIndex = -1;
      form.addEventListener('blur', function () { form.removeAttribute('tabindex'); }, {once: true});
      form.focus({preventScroll: true});
    }
    control.hidden = !visible;
  },

  web_draw_back_color__deps: ['$webControl'],
  web_draw_back_color: function (id, red, green, blue) {
    webControl(id).style.backgroundColor = 'rgb(' + red + ',' + green + ',' + blue + ')';
  },

  web_draw_place__deps: ['$webControl'],
  web_draw_place: function (id, left, top, inside) {
    const control = webControl(id);
    control.style.left = left + 'px';
    control.style.top = top + 'px';
    control.classList.toggle('out-of-sight', !inside);
  },

  // The options in the frame in this order, which the arrow keys and a screen reader follow.
  web_order_options__deps: ['$webControl'],
  web_order_options: function (first, second, third, fourth) {
    const order = [first, second, third, fourth].map(webControl);
    const frame = order[0].parentElement;
    const options = Array.from(frame.querySelectorAll(':scope > .option'));
    if (order.some(function (option, i) { return option !== options[i]; })) {
      frame.append.apply(frame, order);
    }
  },

  web_draw_enabled__deps: ['$webControl'],
  web_draw_enabled: function (id, enabled) {
    webControl(id).disabled = !enabled;
  },

  // Timer1: every event that has fallen due is delivered, one by one, so that a late wake (a
  // busy machine, a tab in the background) leaves the clock right; between events the interval
  // is kept from the start, so lateness does not add up.
  $webTimer: {interval: 0, due: 0, handle: 0},
  web_start_timer__deps: ['$webTimer', '$webTake', 'web_tick'],
  web_start_timer: function (interval) {
    function wake() {
      while (webTimer.handle && performance.now() >= webTimer.due) {
        webTimer.due += webTimer.interval;
        webTake(_web_tick, true);
      }
      if (webTimer.handle) {
        webTimer.handle = setTimeout(wake, webTimer.due - performance.now());
      }
    }
    clearTimeout(webTimer.handle);
    webTimer.interval = interval;
    webTimer.due = performance.now() + interval;
    webTimer.handle = setTimeout(wake, interval);
  },

  web_stop_timer__deps: ['$webTimer'],
  web_stop_timer: function () {
    clearTimeout(webTimer.handle);
    webTimer.handle = 0;
  },

  // One event at a time, each handler run to its end, as a desktop window takes them: what comes
  // while a handler waits for its box is taken after that handler has ended, in its turn. Only
  // the timer enters while the box is open (the window under it takes nothing), as a desktop
  // box's own message loop lets it.
  $webEvents: {running: false, boxOpen: false, waiting: []},
  $webTake__deps: ['$webEvents', '$Asyncify'],
  $webTake: function (event, duringBox) {
    if (webEvents.running && !(duringBox && webEvents.boxOpen)) {
      webEvents.waiting.push(event);
      return;
    }
    if (webEvents.running) {
      event();
      return;
    }
    webEvents.running = true;
    event();
    function ended() {
      webEvents.running = false;
      const next = webEvents.waiting.shift();
      if (next) webTake(next);
    }
    // A handler suspended in a box ends once its rewind has run to the end.
    if (Asyncify.currData) Asyncify.whenDone().then(ended);
    else ended();
  },

  web_listen__deps: ['$webControl', '$webTake', 'web_click'],
  web_listen: function (id, control) {
    webControl(id).addEventListener('click', function () {
      webTake(function () { _web_click(control); });
    });
  },

  // Modal: the calling handler waits, suspended, until the box is closed; the timer goes on.
  // Enter, Space and Esc close it as OK does. The one box serves every showing, its listeners
  // added once (web_ready), each showing waiting for its own closing.
  $webBox: {closed: null},
  // Over the middle of what is seen of the window, as a desktop's box opens over its owner, and
  // always inside what is seen of the page (the visual viewport: zoomed, scrolled or pinched):
  // its text wrapped to the width down to a phone's, drawn smaller where even that is too wide.
  $webBoxPlace: function () {
    const box = document.getElementById('Box');
    const view = window.visualViewport ||
        {offsetLeft: 0, offsetTop: 0, width: innerWidth, height: innerHeight};
    const margin = 8;
    const room = [view.width - 2 * margin, view.height - 2 * margin];
    box.style.transform = '';
    box.style.maxWidth = Math.max(room[0], 320 - 2 * margin) + 'px';
    const scale = Math.min(1, room[0] / box.offsetWidth, room[1] / box.offsetHeight);
    const size = [box.offsetWidth * scale, box.offsetHeight * scale];
    if (scale < 1) box.style.transform = 'scale(' + scale + ')';
    // Both in the layout viewport's coordinates, against which a fixed box stands.
    const form = document.getElementById('Form1').getBoundingClientRect();
    let left = Math.max(form.left, view.offsetLeft);
    let right = Math.min(form.right, view.offsetLeft + view.width);
    let top = Math.max(form.top, view.offsetTop);
    let bottom = Math.min(form.bottom, view.offsetTop + view.height);
    if (right <= left || bottom <= top) {
      [left, right, top, bottom] = [view.offsetLeft, view.offsetLeft + view.width,
                                    view.offsetTop, view.offsetTop + view.height];
    }
    const within = function (at, low, length, space) {
      return Math.max(low, Math.min(at, low + space - length));
    };
    box.style.left = within((left + right - size[0]) / 2, view.offsetLeft, size[0], view.width) + 'px';
    box.style.top = within((top + bottom - size[1]) / 2, view.offsetTop, size[1], view.height) + 'px';
  },
  $webBoxListen__deps: ['$webBox', '$webBoxPlace', '$webEvents'],
  $webBoxListen: function () {
    const box = document.getElementById('Box');
    // Kept in view while it is open, whatever the pupil zooms or scrolls.
    const replace = function () { if (box.open) webBoxPlace(); };
    (window.visualViewport || window).addEventListener('resize', replace);
    (window.visualViewport || window).addEventListener('scroll', replace);
    function closed() {
      const resume = webBox.closed;
      webBox.closed = null;
      webEvents.boxOpen = false;
      if (resume) resume();
    }
    // The handler resumes as the box closes, not a task later with its close event, which only
    // Esc waits for (the browser closes the box itself). A close event that comes after the box
    // has opened again belongs to the showing before.
    function close() {
      box.close();
      closed();
    }
    document.getElementById('BoxOk').addEventListener('click', close);
    box.addEventListener('keydown', function (event) {
      if (event.key !== 'Enter' && event.key !== ' ') return;
      event.preventDefault();
      close();
    });
    box.addEventListener('close', function () {
      if (!box.open) closed();
    });
  },
  web_message_box__deps: ['$Asyncify', '$webBox', '$webBoxPlace', '$webEvents'],
  web_message_box: function (prompt, length, information, title) {
    return Asyncify.handleAsync(function () {
      const box = document.getElementById('Box');
      document.getElementById('BoxTitle').textContent = UTF8ToString(title);
      document.getElementById('BoxText').textContent = UTF8ToString(prompt, length);
      document.getElementById('BoxQuestion').toggleAttribute('hidden', !!information);
      document.getElementById('BoxInformation').toggleAttribute('hidden', !information);
      return new Promise(function (closed) {
        webBox.closed = closed;
        webEvents.boxOpen = true;
        box.showModal();
        webBoxPlace();
      });
    });
  },

  // The program has started: the window takes the pupil's events, with the focus on that control.
  web_ready__deps: ['$webControl', '$webBoxListen'],
  web_ready: function (focus) {
    webBoxListen();
    const form = document.getElementById('Form1');
    form.inert = false;
    form.removeAttribute('aria-busy');
    webControl(focus).focus();
  },

  web_announce: function (text, length) {
    document.getElementById('Announcer').textContent = UTF8ToString(text, length);
  },

  // The window goes: the pupil sees that the test is over, and the tab closes where the browser
  // lets a page close itself.
  web_close_window__deps: ['web_stop_timer'],
  web_close_window: function () {
    _web_stop_timer();
    document.getElementById('Form1').hidden = true;
    document.getElementById('Ended').hidden = false;
    window.close();
  },
});
