// Drag regions of the frameless window. Walking up from the pressed element:
// an interactive element without the attribute ends the walk (no drag); "false"
// ends it; "deep" drags; "" or "true" drags only on the pressed element itself;
// other values and unmarked elements are passed over.
(function () {
  'use strict';
  const ATTRIBUTE = 'data-zelbora-drag-region';
  const INTERACTIVE_TAGS = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']);
  const INTERACTIVE_ROLES = new Set(['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option']);

  function isInteractive(element) {
    if (INTERACTIVE_TAGS.has(element.tagName) || element.isContentEditable) return true;
    const tabIndex = element.getAttribute('tabindex');
    if (tabIndex !== null && tabIndex.trim() !== '-1') return true;
    return INTERACTIVE_ROLES.has(element.getAttribute('role'));
  }

  function startsDrag(pressed) {
    for (let element = pressed; element instanceof Element; element = element.parentElement) {
      if (!element.hasAttribute(ATTRIBUTE)) {
        if (isInteractive(element)) return false;
        continue;
      }
      const value = element.getAttribute(ATTRIBUTE);
      if (value === 'false') return false;
      if (value === 'deep') return true;
      if ((value === '' || value === 'true') && element === pressed) return true;
    }
    return false;
  }

  document.addEventListener(
    'mousedown',
    (event) => {
      if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) return;
      if (!startsDrag(event.target)) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      const cmd = event.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging';
      window.__ZELBORA__.invoke(cmd).catch(() => {});
    },
    true,
  );
})();
