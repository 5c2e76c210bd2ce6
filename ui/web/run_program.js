// The program, held in the page as text (the block #program), runs just after the page's first
// frame, which so draws the window from its markup alone as soon as the same page without a script
// would. Where no frame comes (a tab opened in the background), it runs a moment later all the same.
(function () {
  let started = false;
  function start() {
    if (started) return;
    started = true;
    const program = document.createElement('script');
    program.textContent = document.getElementById('program').textContent;
    document.body.append(program);
  }
  // A frame's callbacks run before it is drawn; a message posted from one is taken after.
  requestAnimationFrame(function () {
    const frameDone = new MessageChannel();
    frameDone.port1.onmessage = start;
    frameDone.port2.postMessage(0);
  });
  setTimeout(start, 100);
})();
