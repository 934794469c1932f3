import { UpdateAvailablePopup } from './UpdateAvailablePopup';
import { UpdateRequiredDialog } from './UpdateRequiredDialog';
import { useVersionCheck } from './useVersionCheck';

/** The update-required dialog and the update-available pop-up; they sit beside the signed-in stack. */
export function UpdateDialogs() {
  const check = useVersionCheck();
  return (
    <>
      <UpdateRequiredDialog check={check} />
      <UpdateAvailablePopup check={check} />
    </>
  );
}
