/**
 * Lets screens that are not visible keep their state without doing work. The screen stack that
 * would honour it does not exist yet; every hidden route is unmounted by the router instead.
 */
export function enableFreezingOfHiddenScreens(): void {}
