document.title = "Nimbrel";
export const entry = 1;
