import type { UpdateLinks } from './clientVersionApi';
import { openOutside } from './openOutside';

/**
 * Takes the user to the update: the store or installer link first, the web page if that fails.
 * Without links there is nowhere to go and nothing happens.
 */
export async function runUpdateAction(
  links: UpdateLinks | undefined,
  open: (url: string) => Promise<void> = openOutside,
): Promise<void> {
  if (!links) return;
  if (links.deepLink) {
    try {
      await open(links.deepLink);
      return;
    } catch (error) {
      console.error('Failed to open deep link:', error);
    }
  }
  if (!links.webLink) return;
  try {
    await open(links.webLink);
  } catch (error) {
    console.error('Failed to open web link:', error);
  }
}
