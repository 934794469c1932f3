// Links into the same page ("#part", "index.html#part", "./index.html#part") scroll to their
// target inside the sandboxed page instead of loading the sandbox page's own address.
(function () {
  var SAME_PAGE = /^(?:\.\/)?(?:index\.html)?#(.*)$/;

  function fragmentOf(href) {
    if (typeof href !== 'string') return null;
    var match = SAME_PAGE.exec(href.trim());
    return match ? match[1] : null;
  }

  function decode(fragment) {
    try {
      return decodeURIComponent(fragment);
    } catch (error) {
      return fragment;
    }
  }

  function targetOf(fragment) {
    var name = decode(fragment);
    return document.getElementById(name) || document.getElementsByName(name)[0] || null;
  }

  function openEnclosingDetails(element) {
    for (var node = element.parentElement; node; node = node.parentElement) {
      if (node.tagName === 'DETAILS') node.open = true;
    }
  }

  // "" scrolls to the top; returns whether there was somewhere to go.
  function scrollToFragment(fragment) {
    if (fragment === '') {
      window.scrollTo(0, 0);
      return true;
    }
    var target = targetOf(fragment);
    if (!target) return false;
    openEnclosingDetails(target);
    target.scrollIntoView();
    return true;
  }

  function currentFragment() {
    return window.location.hash ? window.location.hash.slice(1) : '';
  }

  document.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0) return;
    if (event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
    var start = event.target && event.target.nodeType === 1 ? event.target : event.target && event.target.parentElement;
    var link = start && start.closest ? start.closest('a[href]') : null;
    if (!link) return;
    var fragment = fragmentOf(link.getAttribute('href'));
    if (fragment === null) return;
    event.preventDefault();
    scrollToFragment(fragment);
    try {
      window.history.pushState(null, '', '#' + fragment);
    } catch (error) {
      // The history stays as it was; the page has scrolled.
    }
  });

  window.addEventListener('popstate', function () {
    scrollToFragment(currentFragment());
  });
  window.addEventListener('hashchange', function () {
    scrollToFragment(currentFragment());
  });

  function scrollOnLoad() {
    if (currentFragment()) scrollToFragment(currentFragment());
  }
  if (document.readyState === 'complete') scrollOnLoad();
  else window.addEventListener('load', scrollOnLoad, { once: true });
})();
