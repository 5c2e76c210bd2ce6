// The page's two faces decoded while the page is read, not from the first layout on: the window's
// first frame then has its text.
document.fonts.load('16px "Informatics Sans"');
document.fonts.load('700 16px "Informatics Sans"');
