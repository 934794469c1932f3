import { BookmarksScreen } from '../../../../bookmarks/BookmarksScreen';

export default BookmarksScreen;
