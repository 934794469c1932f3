// Makes a sandboxed HTML page editable in place and reports the edited document to the app:
// {type: "nimbrel-html-preview-change", html} one second after the last input, at once when
// focus leaves an element, and at once when the app asks with a flush message. The page's own
// handlers see no presses or keys meanwhile, so its scripts cannot fight the editing.
(function () {
  var MESSAGE_TYPE = 'nimbrel-html-preview-change';
  var FLUSH_MESSAGE_TYPE = 'nimbrel-html-preview-flush';
  var CHANGE_DELAY_MS = 1000;
  var root = document.documentElement;

  var BLOCKED_EVENTS = [
    'click', 'dblclick', 'mousedown', 'mouseup', 'pointerdown', 'pointerup',
    'touchstart', 'touchend', 'keydown', 'keypress', 'keyup', 'submit',
  ];
  var PASS_THROUGH = '.deck-chrome, [data-nimbrel-design-mode-interactive]';
  var INTERACTIVE =
    'a[href], button, input, select, textarea, label, summary, [role="button"], [role="link"]';
  var EDITING_ATTRIBUTES = [
    'data-nimbrel-editable', 'data-nimbrel-edit-layer', 'data-nimbrel-package-view',
    'data-nimbrel-document-view', 'data-nimbrel-document-screen',
    'data-nimbrel-document-paged-screen',
  ];
  var PER_ELEMENT_ATTRIBUTES = [
    'data-nimbrel-edit-id', 'data-nimbrel-edit-selected', 'data-nimbrel-edit-hover',
  ];
  var SLIDE_FRAME_PROPERTIES = [
    'display', 'visibility', 'opacity', 'position', 'z-index', 'width', 'height', 'max-width',
    'max-height', 'min-height', 'aspect-ratio', 'margin', 'overflow', 'pointer-events',
    'scroll-snap-align', 'scroll-snap-stop', 'box-shadow',
  ];
  var SLIDE_PROPERTIES = ['width', 'height', 'transform', 'pointer-events', '--scale'];
  var INJECTED_TAGS = { SCRIPT: true, STYLE: true, META: true, LINK: true };

  root.setAttribute('data-nimbrel-editable', 'true');

  function makeBodyEditable() {
    if (!document.body) return;
    document.body.setAttribute('contenteditable', 'true');
    document.body.setAttribute('spellcheck', 'true');
  }
  if (document.body) makeBodyEditable();
  else document.addEventListener('DOMContentLoaded', makeBodyEditable, { once: true });

  function elementOf(target) {
    if (!target) return null;
    return target.nodeType === 1 ? target : target.parentElement;
  }

  BLOCKED_EVENTS.forEach(function (type) {
    window.addEventListener(
      type,
      function (event) {
        var element = elementOf(event.target);
        if (element && element.closest && element.closest(PASS_THROUGH)) return;
        if (type === 'submit') {
          event.preventDefault();
        } else if (element && element.closest && element.closest(INTERACTIVE)) {
          if (type === 'click' || type === 'dblclick') event.preventDefault();
        }
        // The document-editing layer handles clicks itself.
        if (type === 'click' && root.hasAttribute('data-nimbrel-edit-layer')) return;
        event.stopImmediatePropagation();
      },
      true,
    );
  });

  // Injected runtimes and the policy element carry a "data-nimbrel-" marker.
  function isInjected(element) {
    if (!INJECTED_TAGS[element.tagName]) return false;
    for (var i = 0; i < element.attributes.length; i++) {
      if (element.attributes[i].name.indexOf('data-nimbrel-') === 0) return true;
    }
    return false;
  }

  function removeProperties(element, properties) {
    properties.forEach(function (property) {
      element.style.removeProperty(property);
    });
    if (element.getAttribute('style') !== null && element.getAttribute('style').trim() === '') {
      element.removeAttribute('style');
    }
  }

  function doctypeText() {
    var doctype = document.doctype;
    if (!doctype) return '';
    var text = '<!DOCTYPE ' + doctype.name;
    if (doctype.publicId) text += ' PUBLIC "' + doctype.publicId + '"';
    else if (doctype.systemId) text += ' SYSTEM';
    if (doctype.systemId) text += ' "' + doctype.systemId + '"';
    return text + '>';
  }

  function serialize() {
    var copy = root.cloneNode(true);
    var all = copy.querySelectorAll('*');
    for (var i = 0; i < all.length; i++) {
      var element = all[i];
      if (isInjected(element)) {
        element.remove();
        continue;
      }
      PER_ELEMENT_ATTRIBUTES.forEach(function (name) {
        element.removeAttribute(name);
      });
    }
    EDITING_ATTRIBUTES.concat(PER_ELEMENT_ATTRIBUTES).forEach(function (name) {
      copy.removeAttribute(name);
    });
    var body = copy.querySelector('body');
    if (body) {
      body.removeAttribute('contenteditable');
      body.removeAttribute('spellcheck');
    }
    copy.querySelectorAll('.slide-frame').forEach(function (frame) {
      removeProperties(frame, SLIDE_FRAME_PROPERTIES);
    });
    copy.querySelectorAll('.slide-frame .slide').forEach(function (slide) {
      removeProperties(slide, SLIDE_PROPERTIES);
    });
    return doctypeText() + copy.outerHTML;
  }

  var timer = null;
  function send() {
    if (timer !== null) {
      clearTimeout(timer);
      timer = null;
    }
    window.parent.postMessage({ type: MESSAGE_TYPE, html: serialize() }, '*');
  }

  document.addEventListener('input', function () {
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(send, CHANGE_DELAY_MS);
  }, true);
  document.addEventListener('focusout', send, true);

  window.addEventListener('message', function (event) {
    if (event.source !== window.parent) return;
    var data = event.data;
    if (typeof data === 'string') {
      try {
        data = JSON.parse(data);
      } catch (error) {
        return;
      }
    }
    if (data && data.type === FLUSH_MESSAGE_TYPE) send();
  });
})();
